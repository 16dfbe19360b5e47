// Context slots, lookup along parent chains and the optional by-name index.
#include "core/context.h"

#include <cstring>
#include <vector>

#include "core/memory.h"

uint64_t ctx_layout_epoch = 1;
Context no_remembered_lookup;

// The symbols whose lookup is remembered, each once, so that a layout change forgets just
// those: a lookup then costs one compare instead of also checking an epoch, and a change costs
// one step per lookup remembered since the last change. Symbols live for the whole run.
static std::vector<Symbol*> remembered_lookups;

static void layout_changed() {
    ctx_layout_epoch++;
    for (Symbol* name : remembered_lookups) name->cache_start = &no_remembered_lookup;
    remembered_lookups.clear();
}

void ctx_mark_operator_name(const Symbol* name) {
    intern_mark_operator_name(name);
    layout_changed();
}

Context* ctx_new(Context* parent, uint32_t capacity) {
    layout_changed();
    if (capacity < 1) capacity = 1;
    Context* c = mem_new<Context>();
    c->capacity = capacity;
    c->names = mem_new<Symbol*>(capacity);
    c->values = mem_new<Value>(capacity);
    c->parent = parent;
    return c;
}

static void index_grow(Context* c, uint32_t needed) {
    if (needed <= c->index_size) return;
    uint32_t size = c->index_size ? c->index_size : 256;
    while (size < needed) size *= 2;
    int32_t* idx = static_cast<int32_t*>(mem_alloc_bytes(sizeof(int32_t) * size));
    memset(idx, 0xff, sizeof(int32_t) * size);
    if (c->index) memcpy(idx, c->index, sizeof(int32_t) * c->index_size);
    c->index = idx;
    c->index_size = size;
}

static void index_note(Context* c, uint32_t slot) {
    uint32_t fold = c->names[slot]->fold;
    index_grow(c, fold + 1);
    c->index[fold] = static_cast<int32_t>(slot);
}

void ctx_make_indexed(Context* c) {
    index_grow(c, intern_fold_count() + 1);
    for (uint32_t i = 0; i < c->count; i++) index_note(c, i);
}

// A context this large gets an index as it grows: without one, filling it (an object made from
// a spec of tens of thousands of fields) scans all earlier names for every new one. The index
// holds a cell for every name folded so far, a few thousand after start-up, so smaller
// contexts do without: a scan of a few hundred names is quick, and their index would take
// more memory than their slots.
static constexpr uint32_t CTX_INDEX_FROM = 512;

int32_t ctx_find_scan(const Context* c, uint32_t fold) {
    for (uint32_t i = c->count; i-- > 0;) {
        if (c->names[i]->fold == fold) return static_cast<int32_t>(i);
    }
    return -1;
}

uint32_t ctx_append(Context* c, Symbol* name, const Value& v) {
    if (c->count == c->capacity) {
        uint32_t cap = c->capacity * 2;
        c->names = static_cast<Symbol**>(mem_realloc(c->names, sizeof(Symbol*) * cap));
        Value* values = mem_new<Value>(cap);
        memcpy(values, c->values, sizeof(Value) * c->count);
        c->values = values;
        c->capacity = cap;
    }
    ctx_note_value(name, v);
    layout_changed();
    uint32_t slot = c->count++;
    c->names[slot] = name;
    c->values[slot] = v;
    c->name_bits |= uint64_t(1) << (name->fold & 63);
    if (c->index) {
        index_note(c, slot);
    } else if (c->count >= CTX_INDEX_FROM) {
        ctx_make_indexed(c);
    }
    return slot;
}

void ctx_truncate(Context* c, uint32_t n) {
    if (n >= c->count) return;
    layout_changed();
    // name_bits may keep bits of names cut off, which only costs a scan. An index (a frame of
    // hundreds of cells) is made again from the slots kept.
    memset(&c->values[n], 0, sizeof(Value) * (c->count - n));
    memset(&c->names[n], 0, sizeof(Symbol*) * (c->count - n));
    c->count = n;
    if (c->index) {
        memset(c->index, 0xff, sizeof(int32_t) * c->index_size);
        for (uint32_t i = 0; i < n; i++) index_note(c, i);
    }
}

Value* ctx_resolve_fill(Context* start, Symbol* name) {
    Context* found_in = nullptr;
    Value* slot = ctx_resolve(start, name, &found_in);
    if (slot) {
        if (name->cache_start == &no_remembered_lookup) remembered_lookups.push_back(name);
        name->cache_start = start;
        name->cache_slot = slot;
        name->cache_own = found_in == start;
    }
    return slot;
}
