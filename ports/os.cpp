// launch and run: a new process of this interpreter, and the desktop's opener for files, urls
// and commands. Both pass texts as whole arguments, never through a shell.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/mold.h"
#include "lang/native_specs.h"
#include "natives/series.h"
#include "ports/process.h"

// The text of launch's and run's argument: a string, file or url from its index, nothing for
// none, the formed text of any other value.
static std::string argument_text(const Value& v) {
    if (v.type == TYPE_NONE) return std::string();
    if (v.type == TYPE_STRING || v.type == TYPE_FILE || v.type == TYPE_URL) {
        return std::string(series_text(v.series, v.index), series_remaining(v));
    }
    return mold_text(v, false);
}

// The text split into arguments at blanks. A double quote begins or ends a stretch in which
// blanks are kept; the quotes themselves are dropped, so `"a b"c` is the one argument `a bc`
// and `""` an empty one.
static std::vector<std::string> split_arguments(const std::string& text) {
    std::vector<std::string> args;
    std::string current;
    bool in_argument = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            in_argument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) args.push_back(current);
            current.clear();
            in_argument = false;
        } else {
            current.push_back(c);
            in_argument = true;
        }
    }
    if (in_argument) args.push_back(current);
    return args;
}

// Hands the text to the desktop's opener as its one argument. Failures are not reported.
static void open_with_desktop(const std::string& text) {
    process_start("xdg-open", {"xdg-open", text}, true, false);
}

// launch: value /link url /quit /secure-cmd /as-is /install /uninstall
// The new process runs this executable with "-i" or "-u", then "-s" and the text as one
// argument (split at blanks with /as-is). /link and /secure-cmd are accepted and ignored.
void n_launch(Value* result, Value* args, int count) {
    std::string text = argument_text(series_arg(args, count, native_cell(SPEC_LAUNCH, "value")));
    bool quit = native_flag(args, count, native_cell(SPEC_LAUNCH, "/quit"));
    bool as_is = native_flag(args, count, native_cell(SPEC_LAUNCH, "/as-is"));
    bool install = native_flag(args, count, native_cell(SPEC_LAUNCH, "/install"));
    bool uninstall = native_flag(args, count, native_cell(SPEC_LAUNCH, "/uninstall"));
    *result = make_none();

    std::string self = process_self_path();
    if (self.empty()) self = "zavik-view";
    std::vector<std::string> argv = {self};
    if (install) {
        argv.push_back("-i");
    } else if (uninstall) {
        argv.push_back("-u");
    }
    if (!text.empty()) {
        argv.push_back("-s");
        if (as_is) {
            for (std::string& a : split_arguments(text)) argv.push_back(a);
        } else {
            argv.push_back(text);
        }
    }
    // /proc/self/exe runs this very executable even when its file was replaced or renamed.
    if (!process_start("/proc/self/exe", argv, false, true)) open_with_desktop(text.empty() ? self : text);
    if (quit) {
        fflush(stdout);
        exit(0);
    }
}

// run: file /as suffix (/as has no effect). A file is passed as written, not as a local path.
void n_run(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    *result = make_none();
    if (target.type != TYPE_NONE) open_with_desktop(argument_text(target));
}
