// Traps and catch points: try, attempt, catch, throw, disarm, error, and the top-level trap
// that the script runner and console evaluate under.
#pragma once

#include "core/value.h"

// Evaluates a block under the top-level trap: on error writes the "** Script error" line and
// yields none. An interrupt (Ctrl-C) during the evaluation stops it and is reported as the
// error interrupted. Restores the trap, the current chain and clears the pending exit either way.
// Returns false when an error was caught.
bool trap_top_level(const Value& block, Value* result);

// Evaluates a block under a module trap: on error writes "** module NAME stopped: id text1
// text2" to standard error and returns false. Restores the trap and the current chain and
// clears the pending exit either way.
bool trap_module(const char* name, const Value& block);

// natives
void n_try(Value* result, Value* args, int count);
void n_attempt(Value* result, Value* args, int count);
void n_catch(Value* result, Value* args, int count);
void n_throw(Value* result, Value* args, int count);
void n_disarm(Value* result, Value* args, int count);
void n_error(Value* result, Value* args, int count);
// raise-error type id args: raises the error of the catalog category `type` with `id` and up
// to three arguments (one value or a block of them); given an error! value instead of a
// category, raises that error again. Not a table row: start-up registers it
// for the script functions that raise errors by id (cause-error, throw-error ...).
void n_raise_error(Value* result, Value* args, int count);
