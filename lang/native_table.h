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

// The routine of rows whose natives are not built yet: raises native-not-implemented with the
// name of the native being called.
void native_not_built(Value* result, Value* args, int count);
