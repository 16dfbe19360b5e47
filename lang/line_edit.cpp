// Terminal line reading through libedit, opened when the first terminal prompt starts so that
// start-up and non-interactive runs do not pay for linking it.
#include "lang/line_edit.h"

#include <dlfcn.h>
#include <editline/readline.h>

#include <cstdlib>

// The runtime library of the Debian package libedit2, whose readline interface we use.
static const char* const LIBEDIT_SONAME = "libedit.so.2";

static decltype(&readline) read_edited;
static decltype(&add_history) remember;

bool line_edit_open() {
    static bool tried;
    if (tried) return read_edited && remember;
    tried = true;
    void* library = dlopen(LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    read_edited = reinterpret_cast<decltype(&readline)>(dlsym(library, "readline"));
    remember = reinterpret_cast<decltype(&add_history)>(dlsym(library, "add_history"));
    return read_edited && remember;
}

bool line_edit_read(const char* prompt, std::string* line) {
    char* text = read_edited(prompt);
    if (!text) return false;
    if (*text) remember(text);
    line->assign(text);
    free(text);
    return true;
}
