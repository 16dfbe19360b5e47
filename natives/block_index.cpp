// The search index of a large block (natives/block_index.h). Open addressing with linear
// probing over the positions of the block's indexable elements, filled in position order and
// never changed after: the entries of one value then lie along its probe run in increasing
// position, so the first confirmed one at or after the search's start is the answer.
#include "natives/block_index.h"

#include "core/memory.h"
#include "lang/plan.h"
#include "natives/element.h"

namespace {

// Blocks shorter than this are searched faster than an index is made and looked through.
constexpr uint32_t INDEX_LEAST_CELLS = 64;
// Searches of a block since it last changed before an index is made for it: making one costs
// about as much as a few searches through the whole block.
constexpr uint32_t INDEX_AFTER_SEARCHES = 8;
// Entries looked at before a lookup gives up and the caller searches the block itself (a value
// held many times before the start).
constexpr uint32_t INDEX_MOST_PROBES = 64;

struct BlockIndex {
    // First, so that the plan slot can hold the index: a plan whose start no walk has, which
    // the evaluator leaves alone (PLAN_START_NO_WALK).
    Plan not_a_plan;
    uint32_t mask;        // slots - 1 (slots a power of two)
    uint32_t* positions;  // per slot: the element's position + 1, or 0 for an empty slot
    uint32_t* hashes;     // per slot: the low bits of the element's hash
};

bool held_in_cell(TypeId t) {
    switch (t) {
        case TYPE_NONE: case TYPE_LOGIC: case TYPE_INTEGER: case TYPE_DECIMAL: case TYPE_CHAR: case TYPE_TUPLE:
        case TYPE_PAIR: case TYPE_WORD: case TYPE_SET_WORD: case TYPE_GET_WORD: case TYPE_LIT_WORD:
        case TYPE_REFINEMENT: case TYPE_DATATYPE: case TYPE_TIME: case TYPE_DATE: case TYPE_MONEY:
            return true;
        default:
            return false;
    }
}

BlockIndex* index_of(const Series* s) {
    Plan* p = s->plan;
    return p && p->start == PLAN_START_NO_WALK ? reinterpret_cast<BlockIndex*>(p) : nullptr;
}

BlockIndex* make_index(Series* s) {
    uint32_t indexed = 0;
    for (uint32_t i = 0; i < s->length; i++) indexed += held_in_cell(s->cells[i].type);
    uint32_t slots = 16;
    while (slots < 2 * uint64_t{indexed}) slots *= 2;
    BlockIndex* index = static_cast<BlockIndex*>(mem_alloc(sizeof(BlockIndex)));
    index->not_a_plan.start = PLAN_START_NO_WALK;
    index->mask = slots - 1;
    index->positions = static_cast<uint32_t*>(mem_alloc_bytes(sizeof(uint32_t) * slots));
    index->hashes = static_cast<uint32_t*>(mem_alloc_bytes(sizeof(uint32_t) * slots));
    for (uint32_t k = 0; k < slots; k++) index->positions[k] = 0;
    for (uint32_t i = 0; i < s->length; i++) {
        const Value& e = s->cells[i];
        if (!held_in_cell(e.type)) continue;
        uint64_t h = element_hash(e);
        uint32_t k = static_cast<uint32_t>(h) & index->mask;
        while (index->positions[k]) k = (k + 1) & index->mask;
        index->positions[k] = i + 1;
        index->hashes[k] = static_cast<uint32_t>(h);
    }
    s->plan = &index->not_a_plan;
    return index;
}

}  // namespace

bool block_index_serves(const Value& v) { return held_in_cell(v.type) && v.type != TYPE_DATATYPE; }

bool block_index_find(Series* s, uint32_t from, uint32_t limit, const Value& v, bool case_sensitive,
                      int64_t* found) {
    BlockIndex* index = index_of(s);
    if (!index) {
        // A plan of the block's own, or too few searches yet.
        if (s->plan || s->length < INDEX_LEAST_CELLS || ++s->searches < INDEX_AFTER_SEARCHES) return false;
        index = make_index(s);
    }
    uint64_t h = element_hash(v);
    uint32_t k = static_cast<uint32_t>(h) & index->mask;
    for (uint32_t probes = 0; index->positions[k]; probes++, k = (k + 1) & index->mask) {
        if (probes == INDEX_MOST_PROBES) return false;
        uint32_t at = index->positions[k] - 1;
        if (index->hashes[k] != static_cast<uint32_t>(h) || at < from) continue;
        if (at >= s->length || !element_match(s->cells[at], v, case_sensitive)) continue;
        *found = at - from < limit ? static_cast<int64_t>(at - from) : -1;
        return true;
    }
    *found = -1;
    return true;
}
