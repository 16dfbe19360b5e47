// The native table: 330 rows of name, short argument spec and routine, in the fixed row order
// (a row's position is its native index and is observable).
#pragma once

#include "core/function.h"

struct NativeEntry {
    const char* name;       // matched exactly and case-sensitively
    const char* spec;       // short argument spec in source syntax, for example "series value /part range"
    NativeRoutine routine;  // the implementing routine
};

constexpr int NATIVE_COUNT = 330;
extern const NativeEntry native_table[NATIVE_COUNT];

// The row of a name (exact comparison), or -1.
int native_table_find(const char* name);

// Every row names its routine by the fixed rule: "n_", then the native's name with "-" -> "_",
// "?" -> "_q", "~" -> "_x" and "/" -> "_" (`equal?` is n_equal_q, `random/seed` n_random_seed);
// rows that share a routine name it again. Routines are declared weak in the table file, so a
// row whose unit does not define its routine yet has a null routine: it is registered with
// its name and spec, and calling it raises native-not-implemented with its name.
void native_not_built(Value* result, Value* args, int count);

// Gives a native record its routine (native_not_built for a null one) and the operator fast
// path that goes with it.
void native_set_routine(Function* f, NativeRoutine routine);
