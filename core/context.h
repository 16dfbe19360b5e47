// Contexts: the tables that map word names to values, for the global word table, objects,
// function frames and `use` scopes. Lookup is newest-first and ignores letter case.
#pragma once

#include <cstdint>

#include "core/function.h"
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
    uint64_t name_bits; // bit (fold % 64) set for every name ever added: a clear bit proves absence
};

// The evaluator's infix lookahead skips names that never held an operator. So every store of a
// value into a slot goes through ctx_append, ctx_put or ctx_store, which mark the slot's name
// when the value is an operator (an infix native); restoring a slot's own earlier value needs
// no mark.
// A name marked for the first time changes what the lookahead must ask about, which plans of
// blocks (lang/plan.h) have decided ahead, so it counts as a change of layout.
void ctx_mark_operator_name(const Symbol* name);
inline void ctx_note_value(const Symbol* name, const Value& v) {
    if (v.type == TYPE_NATIVE && v.func->infix && !intern_may_name_operator(name)) ctx_mark_operator_name(name);
}
// Stores v into a slot found for name (by ctx_find or ctx_resolve).
inline void ctx_store(Value* slot, const Symbol* name, const Value& v) {
    ctx_note_value(name, v);
    *slot = v;
}

Context* ctx_new(Context* parent, uint32_t capacity = 16);
// Gives a context a by-name index so finds cost O(1); used for the global context.
void ctx_make_indexed(Context* c);
// The newest slot with the fold id in a context without an index, or -1.
int32_t ctx_find_scan(const Context* c, uint32_t fold);
// The newest slot of name in c alone, or -1. A null context finds nothing.
inline int32_t ctx_find(const Context* c, const Symbol* name) {
    if (!c) return -1;
    uint32_t fold = name->fold;
    if (c->index) return fold < c->index_size ? c->index[fold] : -1;
    if (!(c->name_bits >> (fold & 63) & 1)) return -1;
    return ctx_find_scan(c, fold);
}
// Adds a slot at the end without looking for an existing one; returns its index.
uint32_t ctx_append(Context* c, Symbol* name, const Value& v);
// Overwrites the newest slot of name, or appends one.
inline uint32_t ctx_put(Context* c, Symbol* name, const Value& v) {
    int32_t slot = ctx_find(c, name);
    if (slot < 0) return ctx_append(c, name, v);
    ctx_store(&c->values[slot], name, v);
    return static_cast<uint32_t>(slot);
}
// Finds name in start, then its parents; returns the slot's cell and its context, or null.
// The cell pointer is valid only until the context grows.
inline Value* ctx_resolve(Context* start, const Symbol* name, Context** found_in = nullptr) {
    for (Context* c = start; c; c = c->parent) {
        int32_t slot = ctx_find(c, name);
        if (slot >= 0) {
            if (found_in) *found_in = c;
            return &c->values[slot];
        }
    }
    return nullptr;
}
// Bumped whenever a context is made, gains a slot or loses slots: the only events that change
// which slot a name resolves to from a given context (values change in place; a context's
// parent is fixed when it is made), and whenever a name is first marked as an operator's. A
// new context may reuse a collected one's address, hence the bump in ctx_new. Every bump also
// forgets the lookups the symbols remember.
extern uint64_t ctx_layout_epoch;
// ctx_resolve without found_in, remembering the last hit in the symbol: a lookup from the same
// start with no layout change since costs a compare. Misses are not remembered.
Value* ctx_resolve_fill(Context* start, Symbol* name);
inline Value* ctx_resolve_cached(Context* start, Symbol* name) {
    if (name->cache_start == start) {
        Value* slot = name->cache_slot;
        if (!slot) __builtin_unreachable();  // only hits are remembered
        return slot;
    }
    return ctx_resolve_fill(start, name);
}
// Cuts a context back to n slots (a function frame after a call).
void ctx_truncate(Context* c, uint32_t n);

inline Value* ctx_slot(Context* c, uint32_t i) { return &c->values[i]; }
