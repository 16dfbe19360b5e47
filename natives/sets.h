// The set natives on two bitsets or two blocks.
#pragma once

#include "core/value.h"

// natives
void n_union(Value* result, Value* args, int count);
void n_intersect(Value* result, Value* args, int count);
void n_difference(Value* result, Value* args, int count);
void n_exclude(Value* result, Value* args, int count);
