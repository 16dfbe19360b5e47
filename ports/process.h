// Starting other programs: always from an argument vector, never through a shell, so no
// character of an argument is syntax. Implemented by process_posix.cpp.
#pragma once

#include <string>
#include <vector>

// The full path of the running executable, or an empty text when it cannot be read.
std::string process_self_path();

// Starts `program` with the arguments `argv` (argv[0] included) and does not wait for it. The
// child keeps the working folder, the environment and the standard error stream, and with
// `inherit_io` standard input and output as well (otherwise both are the null device); no other
// open file reaches it. With `search_path` a program name without a slash is looked up on PATH.
// True when the program was started.
bool process_start(const char* program, const std::vector<std::string>& argv, bool search_path, bool inherit_io);
