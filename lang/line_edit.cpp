// Terminal line reading through libedit.
#include "lang/line_edit.h"

#include <editline/readline.h>

#include <cstdlib>

bool line_edit_read(const char* prompt, std::string* line) {
    char* text = readline(prompt);
    if (!text) return false;
    if (*text) add_history(text);
    line->assign(text);
    free(text);
    return true;
}
