// The loader: whole texts and script files to blocks with the script header removed, and the
// `load` native on top of them.
#include "lang/load.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/error.h"
#include "core/function.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"
#include "ffi/library.h"
#include "lang/native_specs.h"
#include "lang/scan.h"
#include "lang/where.h"
#include "ports/files.h"
#include "ports/scheme.h"
#include "ports/sound.h"
#include "view/image_decode.h"

// A loaded block starts with room for 8 values and doubles as it fills.
enum { LOADED_BLOCK_CAPACITY = 8 };

Value load_scan(const char* text) { return scan_all(text, LOADED_BLOCK_CAPACITY); }

Value load_text(const char* text, Value* header) {
    Value block = load_scan(text);
    load_take_header(block, header);
    return block;
}

void load_take_header(const Value& block, Value* header) {
    Series* s = block.series;
    s->line_end = true;
    bool has_header = s->length > 1 && s->cells[0].type == TYPE_WORD &&
                      same_name(s->cells[0].word.sym, intern("zavik")) && s->cells[1].type == TYPE_BLOCK;
    if (header) *header = has_header ? s->cells[1] : make_none();
    if (has_header) series_remove(s, 0, 2);
}

// The whole file, or cannot-open with the path.
static std::string read_whole_file(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) raise_error("cannot-open", path);
    std::string text;
    struct stat info;  // room for the whole file at once: image files run to megabytes
    if (fstat(fileno(f), &info) == 0 && info.st_size > 0) text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    bool failed = ferror(f) != 0;  // a directory opens but cannot be read
    fclose(f);
    if (failed) raise_error("cannot-open", path);
    return text;
}

// A script file about to run: its text loaded, and remembered for the error reports that show
// its lines. (load of a data file remembers nothing: the table would keep large data alive.)
Value load_script_file(const char* path, Value* header) {
    std::string text = read_whole_file(path);
    Value scanned;
    Value block = load_text(text.c_str(), &scanned);
    where_remember(path, text.c_str(), block, scanned.type == TYPE_NONE ? 0 : 2);
    if (header) *header = scanned;
    return block;
}

Value load_script_value(const Value& file, Value* header) {
    return load_script_file(files_local_path(file).c_str(), header);
}

// ---- the load native --------------------------------------------------------------------

// The characters or bytes of a string, binary or file from its index.
static std::string text_from_index(const Value& v) {
    uint32_t n = series_remaining(v);
    return n ? std::string(series_text(v.series, v.index), n) : std::string();
}

// Loaded text: the block, or its only value when it holds exactly one.
static Value single_or_block(const Value& block) {
    return block.series->length == 1 ? block.series->cells[0] : block;
}

// Loaded bytes tried as an image, then as WAVE data (a sound object); false when they are
// neither. An image past the pixel cap raises bad-image.
static bool load_media(Value* result, const std::string& bytes) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    ImageDecoded got = image_decode(b, bytes.size(), result);
    if (got == IMAGE_TOO_LARGE) raise_error("bad-image");
    if (got == IMAGE_DECODED) return true;
    *result = sound_from_wave(b, bytes.size());
    return result->type != TYPE_NONE;
}

// Bytes loaded as an image, else as a sound, else as text.
static void load_bytes(Value* result, const std::string& bytes) {
    if (!load_media(result, bytes)) *result = single_or_block(load_text(bytes.c_str(), nullptr));
}

void n_load(Value* result, Value* args, int count) {
    const Value source = args[0];
    bool text_source = source.type == TYPE_STRING || source.type == TYPE_FILE;
    if (text_source && native_flag(args, count, native_cell(SPEC_LOAD, "/library"))) {
        *result = library_open(text_from_index(source).c_str());
        return;
    }
    switch (source.type) {
        case TYPE_STRING:
            *result = single_or_block(load_text(text_from_index(source).c_str(), nullptr));
            return;
        case TYPE_BINARY: load_bytes(result, text_from_index(source)); return;
        case TYPE_URL: {
            // What the url reads as a string is loaded as bytes would be; any other result is none.
            Value read;
            url_read(&read, source, false, false);
            if (read.type == TYPE_STRING) load_bytes(result, text_from_index(read));
            else *result = make_none();
            return;
        }
        case TYPE_FILE: {
            std::string path = files_local_path(source);
            struct stat info;
            if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                *result = files_list_directory(path);
                if (result->type == TYPE_NONE) raise_error("cannot-open", files_full_path(path).c_str());
                return;
            }
            std::string bytes = read_whole_file(path.c_str());
            if (!load_media(result, bytes)) *result = single_or_block(load_text(bytes.c_str(), nullptr));
            return;
        }
        default:
            *result = source;
            return;
    }
}
