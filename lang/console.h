// The interactive prompt, and the natives that belong to it: help, quit and halt.
#pragma once

#include "core/value.h"

// Reads lines from standard input, evaluates each under the top-level trap and echoes results
// until the input ends; returns the exit code (0).
int console_run();

// natives
void n_help(Value* result, Value* args, int count);
void n_quit(Value* result, Value* args, int count);
void n_halt(Value* result, Value* args, int count);
