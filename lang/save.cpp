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
#include "ports/files.h"
#include "view/png_write.h"

// Whether the refinement `name` of the running native is set (looked up in its own record).
static bool refinement_set(const Value* args, int count, const char* name) {
    const Function* f = g.current_native;
    if (!f) return false;
    int r = function_find_refinement(f, intern(name));
    return r >= 0 && f->ref_cell[r] < count && is_true(args[f->ref_cell[r]]);
}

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
    if (value.type == TYPE_IMAGE && (ends_with_png(path) || refinement_set(args, count, "png"))) {
        if (value.image && !png_write_file(path.c_str(), value.image)) raise_error("cannot-open", path.c_str());
        return;
    }
    if (!files_write_bytes(path, saved_text(value), false)) raise_error("cannot-open", path.c_str());
}
