// Line editing and history for the console at a terminal (libedit, opened at run time). Kept
// apart from the interpreter's headers: libedit's own header declares names that clash with ours.
#pragma once

#include <string>

// Opens libedit on first call; false when it or its readline routines are missing (the
// console then reads plain lines).
bool line_edit_open();
// Shows the prompt and reads one edited line (without its line break) into *line, adding it
// to the history when it is not empty; false at the end of input.
bool line_edit_read(const char* prompt, std::string* line);
