// library! values: shared libraries opened by load/library and released by free.
#pragma once

#include "core/value.h"

// One opened library. The record lives in collected memory and outlives free: free closes the
// handle and clears it, so copies of the value and routines made from it see a closed library.
struct Library {
    void* handle;  // the loader's handle, null once freed
    char* name;    // the name as given to load/library
};

// Opens the library named by text as written; when that fails and the text has no ".", tries
// again with ".so" appended. Raises cannot-open with the text when both fail.
Value library_open(const char* text);
// The open library a value holds, or null for a value that is no library! or a freed one.
Library* library_of(const Value& v);

// natives
void n_free(Value* result, Value* args, int count);
