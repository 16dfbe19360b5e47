// Traps and catch points: try, attempt, catch, throw, disarm, error, and the top-level trap
// that the script runner and console evaluate under.
#pragma once

#include "core/value.h"

// Evaluates a block under the top-level trap: on error writes the "** Script error" line and
// yields none. Restores the trap, the current chain and clears the pending exit either way.
// Returns false when an error was caught.
bool trap_top_level(const Value& block, Value* result);

// natives
void n_try(Value* result, Value* args, int count);
void n_attempt(Value* result, Value* args, int count);
void n_catch(Value* result, Value* args, int count);
void n_throw(Value* result, Value* args, int count);
void n_disarm(Value* result, Value* args, int count);
void n_error(Value* result, Value* args, int count);
