// Objects: make object! from a spec, derivation from a prototype with the field copy rule,
// construct and with, and the make native's dispatch.
#pragma once

#include "core/context.h"

// A new object: a clone of prototype (or empty when null) with `self` first, then the spec
// block's set-words collected, bound and evaluated in the new context.
Value object_make(Context* prototype, const Value& spec);
// True for the exact (case-sensitive) name `self`, which reflection and mold leave out.
bool object_is_self(const Symbol* name);
// A copy of a value by the field copy rule: strings, binaries, blocks and parens get fresh
// series (block elements copied by the same rule); everything else is copied as a cell.
Value object_copy_field(const Value& v);

// The field `name` of an object value (its slot, which moves when the object grows), or null
// for a non-object or a missing field.
Value* object_field(const Value& object, const char* name);

// natives
void n_make(Value* result, Value* args, int count);
void n_construct(Value* result, Value* args, int count);
void n_with(Value* result, Value* args, int count);
