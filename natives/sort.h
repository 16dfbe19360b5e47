// sort: an in-place, stable O(n log n) sort of blocks and parens, by elements or by records.
#pragma once

#include "core/value.h"

// natives
void n_sort(Value* result, Value* args, int count);
