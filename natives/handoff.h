// Routines of other units that the series and conversion natives hand work to: ports answer
// first, length?, copy and insert themselves; struct ordinals, make routine! and make struct!
// belong to the external-library unit. They are declared weak: until the owning unit is linked
// in they are null, and the natives say so (ports then act as plain objects, the others raise
// native-not-implemented naming what is missing).
#pragma once

#include "core/value.h"

// Each port routine returns false, leaving result alone, when obj is not a port it serves.
[[gnu::weak]] bool port_first(Value* result, const Value& obj);
[[gnu::weak]] bool port_length(Value* result, const Value& obj);
// part is null without /part, else the size cell.
[[gnu::weak]] bool port_copy(Value* result, const Value& obj, const Value* part);
// Native ports, the mail port and the sound port take insert.
[[gnu::weak]] bool port_insert(Value* result, const Value& obj, const Value& value);

// first (n 0), second (n 1) and third (n 2) of a struct value.
[[gnu::weak]] void ffi_struct_ordinal(Value* result, const Value& s, int n);
// make routine! and make struct! with their spec; they raise their own errors.
[[gnu::weak]] void ffi_make_routine(Value* result, const Value& spec);
[[gnu::weak]] void ffi_make_struct(Value* result, const Value& spec);
