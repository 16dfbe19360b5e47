// File names: the local path of a file value, the language form of a local path, and the
// natives that work on names alone (clean-path, split-path, dirize, suffix?, to-local-file,
// to-zavik-file). Paths are POSIX paths: there are no drive letters, and only a leading slash
// makes a name absolute.
#include "ports/files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/series.h"
#include "core/state.h"
#include "natives/series.h"
#include "ports/port.h"

// ---- local paths ------------------------------------------------------------------------------

static const Value* system_field(const char* object, const char* field) {
    Value* system = ctx_resolve(g.global, intern("system"));
    if (!system || system->type != TYPE_OBJECT) return nullptr;
    int32_t slot = ctx_find(system->object, intern(object));
    if (slot < 0 || system->object->values[slot].type != TYPE_OBJECT) return nullptr;
    Context* c = system->object->values[slot].object;
    slot = ctx_find(c, intern(field));
    return slot < 0 ? nullptr : &c->values[slot];
}

// system/script/path when it is a file (or, for ports, a non-empty string), else "./".
static std::string base_directory(bool for_port) {
    const Value* path = system_field("script", "path");
    if (path && (path->type == TYPE_FILE || (for_port && path->type == TYPE_STRING))) {
        std::string base = port_text(*path);
        if (!base.empty() || path->type == TYPE_FILE) return base;
    }
    return "./";
}

std::string files_local_path(const Value& v, bool for_port) {
    std::string base = base_directory(for_port);
    if (v.type != TYPE_FILE && v.type != TYPE_STRING) return base;
    std::string text = port_text(v);
    if (!text.empty() && text[0] == '/') return text;
    if (text.empty() || text == "." || text == "./") return base;
    return base + text;
}

// The segments of a slash-separated text without empty and "." ones; with resolve_parent a ".."
// removes the segment kept before it instead of being kept.
static std::vector<std::string> kept_segments(const std::string& text, bool resolve_parent) {
    std::vector<std::string> kept;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string segment = text.substr(start, end - start);
        if (segment == ".." && resolve_parent) {
            if (!kept.empty()) kept.pop_back();
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    return kept;
}

std::string files_zavik_form(const std::string& local) {
    bool absolute = !local.empty() && local[0] == '/';
    std::vector<std::string> kept = kept_segments(local, absolute);
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); i++) out += (i ? "/" : "") + kept[i];
    return out.empty() ? "." : out;
}

bool files_working_dir(std::string* out) {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
    *out = buffer.data();
    return true;
}

// ---- natives on names -------------------------------------------------------------------------

static bool is_name(const Value& v) { return v.type == TYPE_FILE || v.type == TYPE_STRING; }

// clean-path: the name made absolute against the working directory, "." segments dropped and
// ".." segments removing the one before; the result has no trailing slash.
void n_clean_path(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    if (!is_name(target)) {
        *result = target;
        return;
    }
    std::string text = port_text(target);
    if (text.empty() || text[0] != '/') {
        std::string cwd;
        if (!files_working_dir(&cwd)) {
            *result = target;
            return;
        }
        text = cwd + "/" + text;
    }
    std::vector<std::string> kept = kept_segments(text, true);
    std::string out;
    for (const std::string& segment : kept) out += "/" + segment;
    if (out.empty()) out.push_back('/');
    *result = make_string_n(TYPE_FILE, out.data(), out.size());
}

// split-path: [directory part ending in a slash, the rest]; "./" when there is no slash.
void n_split_path(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    std::string text = is_name(target) ? port_text(target) : std::string();
    size_t slash = text.rfind('/');
    std::string dir = slash == std::string::npos ? "./" : text.substr(0, slash + 1);
    std::string rest = slash == std::string::npos ? text : text.substr(slash + 1);
    *result = make_block(2);
    series_append_value(result->series, make_string_n(TYPE_FILE, dir.data(), dir.size()));
    series_append_value(result->series, make_string_n(TYPE_FILE, rest.data(), rest.size()));
}

// dirize: a copy ending in a slash ("/" for an empty name); urls and strings keep their type.
void n_dirize(Value* result, Value* args, int count) {
    const Value& path = series_arg(args, count, 0);
    if (!is_name(path) && path.type != TYPE_URL) {
        *result = path;
        return;
    }
    std::string text = port_text(path);
    if (text.empty() || text.back() != '/') text += '/';
    TypeId type = path.type == TYPE_URL || path.type == TYPE_STRING ? path.type : TYPE_FILE;
    *result = make_string_n(type, text.data(), text.size());
}

// suffix?: the file from the last dot of the last segment to the tail, or none.
void n_suffix_q(Value* result, Value* args, int count) {
    const Value& path = series_arg(args, count, 0);
    *result = make_none();
    if (!is_name(path) && path.type != TYPE_URL) return;
    const char* text = series_text(path.series, path.index);
    for (uint32_t i = series_remaining(path); i-- > 0;) {
        if (text[i] == '/') return;
        if (text[i] == '.') {
            *result = make_string_n(TYPE_FILE, text + i, series_remaining(path) - i);
            return;
        }
    }
}

// The local and language forms of a name are the same text here: the conversions change only
// the datatype.
void n_to_local_file(Value* result, Value* args, int count) {
    const Value& path = series_arg(args, count, 0);
    *result = is_name(path) ? make_string_n(TYPE_STRING, series_text(path.series, path.index), series_remaining(path)) : path;
}

void n_to_zavik_file(Value* result, Value* args, int count) {
    const Value& path = series_arg(args, count, 0);
    *result = is_name(path) ? make_string_n(TYPE_FILE, series_text(path.series, path.index), series_remaining(path)) : path;
}
