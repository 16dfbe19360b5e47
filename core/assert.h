// ASSERT: the one check of internal invariants (never of script input, which gets its errors).
// On where ZAVIK_ASSERTS is 1, in Debug and sanitizer builds (the build sets it); elsewhere the
// condition is not evaluated, and costs nothing.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifndef ZAVIK_ASSERTS
#define ZAVIK_ASSERTS 0
#endif

// Reports a failed invariant on standard error and aborts: the process is in a state nothing
// was written for.
[[noreturn]] inline void assert_failed(const char* condition, const char* why, const char* file, int line) {
    fflush(stdout);
    fprintf(stderr, "internal error: %s (%s, %s:%d)\n", why, condition, file, line);
    abort();
}

#if ZAVIK_ASSERTS
#define ASSERT(condition, why) ((condition) ? void(0) : assert_failed(#condition, why, __FILE__, __LINE__))
#else
#define ASSERT(condition, why) (void(sizeof(condition)))
#endif
