// The command line: runs a script file or a --do expression under the top-level trap.
#pragma once

// Returns the process exit code.
int entry_run(int argc, char** argv);
