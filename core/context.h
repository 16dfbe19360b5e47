// Contexts: the tables that map word names to values, for the global word table, objects,
// function frames and `use` scopes. Lookup is newest-first and ignores letter case.
#pragma once

#include <cstdint>

#include "core/intern.h"
#include "core/value.h"

struct Context {
    uint32_t count;     // words defined
    uint32_t capacity;  // room in names and values
    Symbol** names;     // definition order; the spelling first used
    Value* values;      // parallel to names
    Context* parent;    // consulted after this one, or null
    int32_t* index;     // large contexts only: newest slot per fold id, -1 when absent
    uint32_t index_size;// entries in index
};

Context* ctx_new(Context* parent, uint32_t capacity = 16);
// Gives a context a by-name index so finds cost O(1); used for the global context.
void ctx_make_indexed(Context* c);
// The newest slot of name in c alone, or -1. A null context finds nothing.
int32_t ctx_find(const Context* c, const Symbol* name);
// Adds a slot at the end without looking for an existing one; returns its index.
uint32_t ctx_append(Context* c, Symbol* name, const Value& v);
// Overwrites the newest slot of name, or appends one.
uint32_t ctx_put(Context* c, Symbol* name, const Value& v);
// Finds name in start, then its parents; returns the slot's cell and its context, or null.
// The cell pointer is valid only until the context grows.
Value* ctx_resolve(Context* start, const Symbol* name, Context** found_in = nullptr);
// Cuts a context back to n slots (a function frame after a call).
void ctx_truncate(Context* c, uint32_t n);

inline Value* ctx_slot(Context* c, uint32_t i) { return &c->values[i]; }
