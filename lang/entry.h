// The command line: prints the banner, then runs the console, a script file or `--do` code, or
// prints the version or the usage text.
#pragma once

struct Value;

// Returns the process exit code.
int entry_run(int argc, char** argv);
// Stores a script's header block in system/script/header and its Title: (a string, file or
// url; else "Untitled") in system/script/title, when system/script is an object.
void entry_set_script_header(const Value& header);
