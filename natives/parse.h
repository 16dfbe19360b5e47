// The parse native: matches a string, binary or block against a grammar written as a block of
// rules, or splits a text at a delimiter.
#pragma once

#include "core/value.h"

// parse input rules /all /case: a logic in rule mode, a block of strings in splitting mode,
// false for every other combination of arguments.
void n_parse(Value* result, Value* args, int count);
