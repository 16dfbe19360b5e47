// Line editing and history for the console at a terminal (libedit). Kept apart from the
// interpreter's headers: libedit's own header declares names that clash with ours.
#pragma once

#include <string>

// Shows the prompt and reads one edited line (without its line break) into *line, adding it
// to the history when it is not empty; false at the end of input.
bool line_edit_read(const char* prompt, std::string* line);
