// The save native: writes a string's characters, a block's molded elements, an image as PNG
// or any other value's molded text to a file. No header is written; a failed write raises.
#include "lang/save.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/function.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/mold.h"
#include "lang/native_specs.h"
#include "ports/files.h"
#include "view/png_write.h"

static bool ends_with_png(const std::string& path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

// The text save writes for a value other than an image written as PNG. Nesting too deep to
// mold raises stack-overflow here, before the file is touched.
static std::string saved_text(const Value& v) {
    if (v.type == TYPE_STRING) {
        uint32_t n = series_remaining(v);
        return n ? std::string(series_text(v.series, v.index), n) : std::string();
    }
    if (v.type == TYPE_BLOCK) {
        std::string text;
        for (uint32_t i = v.index; i < v.series->length; i++) {
            if (i > v.index) text += ' ';
            text += mold_data_text(v.series->cells[i], true);
        }
        return text;
    }
    return mold_data_text(v, true);
}

void n_save(Value* result, Value* args, int count) {
    const Value file = args[0];
    const Value value = args[1];
    *result = file;
    if (!is_any_string(file.type)) return;
    // Relative names resolve against the active directory, as every file native's do.
    std::string path = files_local_path(file);

    // A save that did not happen must not look like one: a file that cannot be created or
    // written whole (a missing or read-only folder, a folder, a full disk) raises cannot-open.
    if (value.type == TYPE_IMAGE && (ends_with_png(path) || native_flag(args, count, native_cell(SPEC_SAVE, "/png")))) {
        if (value.image && !png_write_file(path.c_str(), value.image)) raise_error("cannot-open", path.c_str());
        return;
    }
    if (!files_write_bytes(path, saved_text(value), false)) raise_error("cannot-open", path.c_str());
}
