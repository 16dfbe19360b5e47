// Calls into foreign code with the host C calling convention, through a call interface
// prepared once per routine. Implemented by call_ffi.cpp.
#pragma once

#include <cstdint>

// How one argument or the result travels.
enum ForeignWord : uint8_t {
    FOREIGN_VOID = 0,  // results only: nothing is read
    FOREIGN_INT32,     // a C int
    FOREIGN_POINTER,   // a pointer, all 64 bits
};

// Most arguments one call passes.
enum { FOREIGN_MAX_ARGS = 16 };

struct ForeignCall;

// A prepared interface for count arguments (at most FOREIGN_MAX_ARGS) of the given kinds and a result kind;
// it lives in collected memory. Null when the host's call library refuses the signature.
ForeignCall* foreign_call_prepare(int count, const ForeignWord* args, ForeignWord result);
// Calls entry with one word per argument (an int32 in the low half, or a pointer) and returns
// the raw result: an int32 sign-extended, a pointer's bits, or 0 for a void result.
uint64_t foreign_call(const ForeignCall* call, void* entry, const uint64_t* words);
