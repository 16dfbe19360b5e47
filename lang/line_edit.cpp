// Terminal line reading through libedit, opened when the first terminal prompt starts so that
// start-up and non-interactive runs do not pay for linking it.
#include "lang/line_edit.h"

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <editline/readline.h>

#include <cstdlib>
#include <cstring>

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

// The character set the editor reads in. The editor drops every byte it cannot decode in the
// current locale, and the process never leaves the "C" locale, so each read runs under the
// environment's locale when that is UTF-8 and under C.UTF-8 otherwise; the line then comes back
// with every byte typed.
static locale_t reading_locale() {
    static locale_t chosen = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (l && strcmp(nl_langinfo_l(CODESET, l), "UTF-8") == 0) return l;
        if (l) freelocale(l);
        return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    }();
    return chosen;
}

bool line_edit_read(const char* prompt, std::string* line) {
    locale_t wanted = reading_locale();
    locale_t saved = wanted ? uselocale(wanted) : static_cast<locale_t>(0);
    char* text = read_edited(prompt);
    if (wanted) uselocale(saved);
    if (!text) return false;
    if (*text) remember(text);
    line->assign(text);
    free(text);
    return true;
}
