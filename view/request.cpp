// local-request-file, request-file and alert. The dialogs are the window system's (GTK file
// choosers and a message dialog); without a display there are none, and the natives answer as
// a cancelled dialog does. Paths are the system's own: "/" separates folders, the filter for
// every file is "*", and a relative or empty folder is taken from the working folder.
#include "view/request.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/series.h"
#include "lang/mold.h"
#include "view/dialogs.h"

int view_modal_depth;

// The text of a parameter: a string, file, url or email from its index, anything else formed;
// cut to cap characters.
static std::string param_text(const Value& v, size_t cap) {
    std::string text = v.type == TYPE_STRING || v.type == TYPE_FILE || v.type == TYPE_URL || v.type == TYPE_EMAIL
                           ? std::string(series_text(v.series, v.index), series_remaining(v))
                           : mold_text(v, false);
    if (text.size() > cap) text.resize(cap);
    return text;
}

static Value block_at(const Value& block, uint32_t i) {
    return i < series_remaining(block) ? block.series->cells[block.index + i] : make_none();
}

static std::string working_folder() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// The dialog's starting folder: the working folder when the text is empty; a relative folder
// is taken from it; a folder that does not exist gives the working folder too.
static std::string start_folder(const std::string& text) {
    std::string cwd = working_folder();
    if (text.empty()) return cwd;
    std::string path = text[0] == '/' ? text : cwd + "/" + text;
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : cwd;
}

// "*.*", the pattern for every file where names carry extensions, is "*" here.
static std::string linux_patterns(const std::string& patterns) {
    std::string out;
    size_t from = 0;
    for (;;) {
        size_t semi = patterns.find(';', from);
        std::string one = patterns.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        if (!out.empty()) out += ';';
        out += one == "*.*" ? "*" : one;
        if (semi == std::string::npos) return out;
        from = semi + 1;
    }
}

static Value file_value(const std::string& path) { return make_string_n(TYPE_FILE, path.data(), path.size()); }

static void add_chosen(void* data, const char* path) {
    series_append_value(static_cast<Value*>(data)->series, file_value(path));
}

// local-request-file: parms; true when the user confirmed (parms/3 then holds the folder and
// parms/4 the block of chosen files), false on cancel or a block shorter than four.
void n_local_request_file(Value* result, Value* args, int count) {
    *result = make_logic(false);
    Value parms = args[0];
    if (parms.type != TYPE_BLOCK || series_remaining(parms) < 4) return;
    const DialogOps* dialogs = dialog_ops();
    if (!dialogs) return;
    std::string title = param_text(block_at(parms, 0), 255);
    std::string folder = start_folder(param_text(block_at(parms, 2), 259));
    Value files = block_at(parms, 3);
    std::string file = files.type == TYPE_BLOCK && series_remaining(files) > 0 ? param_text(block_at(files, 0), 16639)
                                                                              : std::string();
    std::vector<std::string> names, patterns;
    Value name_block = block_at(parms, 4), pattern_block = block_at(parms, 5);
    if (name_block.type == TYPE_BLOCK && pattern_block.type == TYPE_BLOCK) {
        size_t used = 0;
        uint32_t pairs = std::min(series_remaining(name_block), series_remaining(pattern_block));
        for (uint32_t i = 0; i < pairs; i++) {
            std::string pattern = linux_patterns(param_text(block_at(pattern_block, i), 255));
            std::string name = param_text(block_at(name_block, i), 127) + " (" + pattern + ")";
            used += name.size() + pattern.size() + 2;
            if (used > 3840) break;
            names.push_back(name);
            patterns.push_back(pattern);
        }
    }
    if (names.empty()) {
        names.push_back("All Files (*)");
        patterns.push_back("*");
    }
    std::vector<const char*> name_ptrs, pattern_ptrs;
    for (size_t i = 0; i < names.size(); i++) {
        name_ptrs.push_back(names[i].c_str());
        pattern_ptrs.push_back(patterns[i].c_str());
    }
    FileDialogRequest request = {title.c_str(), folder.c_str(), file.c_str(), name_ptrs.data(), pattern_ptrs.data(),
                                 static_cast<int>(names.size()), is_true(block_at(parms, 6)),
                                 is_true(block_at(parms, 7))};
    Value chosen = make_block();
    if (!dialogs->request_file(request, add_chosen, &chosen) || chosen.series->length == 0) return;
    Value first = chosen.series->cells[0];
    std::string path(series_text(first.series), first.series->length);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    parms.series->cells[parms.index + 2] = file_value(dir);
    parms.series->cells[parms.index + 3] = chosen;
    *result = make_logic(true);
}

// request-file: /title title-line /file name /filter filt /keep /only /path /save; a block of
// files, one file with /only, none on cancel. /keep and /path change nothing.
void n_request_file(Value* result, Value* args, int count) {
    *result = make_none();
    Value parms = make_block();
    Series* p = parms.series;
    bool titled = is_true(args[0]) && args[1].type == TYPE_STRING;
    series_append_value(p, titled ? args[1] : make_string("Select a File:"));
    series_append_value(p, make_string("Select"));
    series_append_value(p, file_value("."));
    Value files = make_block();
    if (is_true(args[2])) {
        if (args[3].type == TYPE_BLOCK) files = args[3];
        else series_append_value(files.series, args[3]);
    }
    series_append_value(p, files);
    Value names = make_block();
    series_append_value(names.series, make_string("All Files"));
    series_append_value(p, names);
    Value patterns = make_block();
    const Value& filt = args[5];
    Value pattern = make_string("*");
    if (is_true(args[4]) && filt.type == TYPE_STRING) pattern = filt;
    if (is_true(args[4]) && filt.type == TYPE_BLOCK && series_remaining(filt) > 0) pattern = block_at(filt, 0);
    series_append_value(patterns.series, pattern);
    series_append_value(p, patterns);
    bool only = is_true(args[7]);
    series_append_value(p, make_logic(only));
    series_append_value(p, make_logic(is_true(args[9])));
    Value confirmed;
    Value call[1] = {parms};
    n_local_request_file(&confirmed, call, 1);
    if (!is_true(confirmed)) return;
    Value chosen = p->cells[3];
    *result = only ? block_at(chosen, 0) : chosen;
}

// alert: message; shows it in a message box captioned "ZAVIK/Doru" and returns none once the
// user closed it. Window timers hold back their time events while it is open.
void n_alert(Value* result, Value* args, int count) {
    *result = make_none();
    const DialogOps* dialogs = dialog_ops();
    if (!dialogs) return;
    std::string text = mold_text(args[0], false);
    view_modal_depth++;
    dialogs->alert("ZAVIK/Doru", text.c_str());
    view_modal_depth--;
}
