// Bitsets built from chars, strings, ranges and other bitsets (the charset rule and the make
// and to rules), and the set natives: union, intersect, difference and exclude on two bitsets
// (byte by byte) or on two blocks (membership by the element test, case-insensitive); any
// other pair returns set1.
// Block operations read both blocks from the head of their series and answer membership
// through a hash index, so they cost about linear time on large blocks.
#include "natives/bitset.h"

#include <cstring>
#include <vector>

#include "core/intern.h"
#include "core/series.h"
#include "natives/element.h"

// ---- building bitsets ----------------------------------------------------------------------

Value bitset_new() {
    Series* s = series_new(KIND_BYTES, BITSET_BYTES);
    memset(s->bytes, 0, BITSET_BYTES);
    s->length = BITSET_BYTES;
    return make_series(TYPE_BITSET, s);
}

// A bitset's series is always 32 bytes when this unit made it; the length check keeps a
// shorter one (should one ever be built elsewhere) from being read past its end.
bool bitset_has(const Value& bitset, uint8_t c) {
    const Series* s = bitset.series;
    return (c >> 3) < s->length && (s->bytes[c >> 3] >> (c & 7)) & 1;
}

void bitset_include(const Value& bitset, uint8_t c) {
    Series* s = bitset.series;
    if ((c >> 3) < s->length) s->bytes[c >> 3] |= static_cast<uint8_t>(1 << (c & 7));
}

static void include_text_below_128(const Value& set, const Value& text) {
    const uint8_t* p = text.series->bytes + text.index;
    uint32_t n = series_remaining(text);
    for (uint32_t i = 0; i < n; i++)
        if (p[i] < 128) bitset_include(set, p[i]);
}

static bool is_word_named_dash(const Value& v) {
    return v.type == TYPE_WORD && strcmp(v.word.sym->text, "-") == 0;
}

static void include_word_range(const Value& set, const Value& from, const Value& to) {
    unsigned first = static_cast<uint8_t>(from.word.sym->text[0]);
    unsigned last = static_cast<uint8_t>(to.word.sym->text[0]);
    for (unsigned c = first; c <= last; c++) bitset_include(set, static_cast<uint8_t>(c));
}

Value bitset_from(const Value& spec) {
    Value set = bitset_new();
    if (spec.type != TYPE_BLOCK) return set;
    const Series* s = spec.series;
    for (uint32_t i = 0; i < s->length; i++) {
        const Value& e = s->cells[i];
        switch (e.type) {
            case TYPE_CHAR: bitset_include(set, e.ch); break;
            case TYPE_STRING: include_text_below_128(set, e); break;
            case TYPE_BINARY:
                for (uint32_t k = 0; k < e.series->length; k++) bitset_include(set, e.series->bytes[k]);
                break;
            case TYPE_BITSET:
                for (uint32_t k = 0; k < BITSET_BYTES && k < e.series->length; k++)
                    set.series->bytes[k] |= e.series->bytes[k];
                break;
            case TYPE_WORD:
                if (i + 2 < s->length && is_word_named_dash(s->cells[i + 1]) &&
                    s->cells[i + 2].type == TYPE_WORD) {
                    include_word_range(set, e, s->cells[i + 2]);
                    i += 2;
                }
                break;
            default: break;  // integers, lone words, a dash without a word before it ...
        }
    }
    return set;
}

Value bitset_make(const Value& spec) {
    if (spec.type != TYPE_STRING) return bitset_from(spec);
    Value set = bitset_new();
    include_text_below_128(set, spec);
    return set;
}

Value bitset_to(const Value& spec) { return spec.type == TYPE_BITSET ? spec : bitset_from(spec); }

void n_charset(Value* result, Value* args, int count) { *result = bitset_from(args[0]); }

enum SetOp { SET_UNION, SET_INTERSECT, SET_DIFFERENCE, SET_EXCLUDE };

// ---- set operations on bitsets ------------------------------------------------------------

// difference of two bitsets is set1 and not set2, the same as exclude.
static Value bitset_operation(SetOp op, const Value& a, const Value& b) {
    Value out = bitset_new();
    for (uint32_t i = 0; i < BITSET_BYTES; i++) {
        uint8_t x = i < a.series->length ? a.series->bytes[i] : 0;
        uint8_t y = i < b.series->length ? b.series->bytes[i] : 0;
        out.series->bytes[i] = op == SET_UNION ? x | y : op == SET_INTERSECT ? x & y : x & ~y;
    }
    return out;
}

// ---- the membership index of a block ------------------------------------------------------

// Indexes the elements of one block series. The index holds element positions (not cells), so
// the block may grow between lookups; only this unit appends to the blocks it indexes, and
// nothing here runs script code. A datatype is a member when the block holds an element of
// that type, which the per-type counts answer.
struct MemberIndex {
    const Series* block;
    std::vector<uint32_t> slots;   // open addressing: element position + 1, 0 = empty
    std::vector<uint64_t> hashes;  // hash of each indexed element, by position
    uint32_t type_counts[TYPE_COUNT] = {};
};

static void index_insert_slot(MemberIndex* ix, uint32_t position) {
    size_t mask = ix->slots.size() - 1;
    size_t at = ix->hashes[position] & mask;
    while (ix->slots[at]) at = (at + 1) & mask;
    ix->slots[at] = position + 1;
}

static void index_grow(MemberIndex* ix, size_t needed) {
    size_t size = 16;
    while (size < needed * 2) size *= 2;
    ix->slots.assign(size, 0);
    for (uint32_t p = 0; p < ix->hashes.size(); p++) index_insert_slot(ix, p);
}

// Indexes the block's next element (the one at position hashes.size()).
static void index_add_next(MemberIndex* ix) {
    uint32_t position = static_cast<uint32_t>(ix->hashes.size());
    const Value& e = ix->block->cells[position];
    ix->hashes.push_back(element_hash(e));
    ix->type_counts[e.type]++;
    if (ix->hashes.size() * 2 > ix->slots.size())
        index_grow(ix, ix->hashes.size());
    else
        index_insert_slot(ix, position);
}

static void index_init(MemberIndex* ix, const Series* block) {
    ix->block = block;
    ix->hashes.reserve(block->length);
    index_grow(ix, block->length);
    while (ix->hashes.size() < block->length) index_add_next(ix);
}

// Whether v matches an indexed element by the element test without case.
static bool index_has(const MemberIndex* ix, const Value& v) {
    if (v.type == TYPE_DATATYPE) return v.datatype < TYPE_COUNT && ix->type_counts[v.datatype] > 0;
    uint64_t h = element_hash(v);
    size_t mask = ix->slots.size() - 1;
    for (size_t at = h & mask; ix->slots[at]; at = (at + 1) & mask) {
        uint32_t position = ix->slots[at] - 1;
        if (ix->hashes[position] == h && element_match(ix->block->cells[position], v, false)) return true;
    }
    return false;
}

// ---- set operations on blocks -------------------------------------------------------------

static void append_and_index(MemberIndex* ix, Series* out, const Value& v) {
    series_append_value(out, v);
    index_add_next(ix);
}

// Appends the elements of `from` that are members of neither `other` nor the result so far.
static void append_unshared(const Series* from, const MemberIndex* other, MemberIndex* result, Series* out) {
    for (uint32_t i = 0; i < from->length; i++) {
        const Value& e = from->cells[i];
        if ((!other || !index_has(other, e)) && !index_has(result, e)) append_and_index(result, out, e);
    }
}

static Value block_operation(SetOp op, const Value& a, const Value& b) {
    Value out = make_block();
    Series* s = out.series;
    MemberIndex result, in_a, in_b;
    index_init(&result, s);
    switch (op) {
        case SET_UNION:
            append_unshared(a.series, nullptr, &result, s);
            append_unshared(b.series, nullptr, &result, s);
            break;
        case SET_INTERSECT:
        case SET_EXCLUDE:  // duplicates in set1 are kept
            index_init(&in_b, b.series);
            for (uint32_t i = 0; i < a.series->length; i++) {
                const Value& e = a.series->cells[i];
                if (index_has(&in_b, e) == (op == SET_INTERSECT)) series_append_value(s, e);
            }
            break;
        case SET_DIFFERENCE:
            index_init(&in_a, a.series);
            index_init(&in_b, b.series);
            append_unshared(a.series, &in_b, &result, s);
            append_unshared(b.series, &in_a, &result, s);
            break;
    }
    return out;
}

static void set_operation(Value* result, Value* args, SetOp op) {
    const Value& a = args[0];
    const Value& b = args[1];
    if (a.type == TYPE_BITSET && b.type == TYPE_BITSET)
        *result = bitset_operation(op, a, b);
    else if (a.type == TYPE_BLOCK && b.type == TYPE_BLOCK)
        *result = block_operation(op, a, b);
    else
        *result = a;
}

void n_union(Value* result, Value* args, int count) { set_operation(result, args, SET_UNION); }
void n_intersect(Value* result, Value* args, int count) { set_operation(result, args, SET_INTERSECT); }
void n_difference(Value* result, Value* args, int count) { set_operation(result, args, SET_DIFFERENCE); }
void n_exclude(Value* result, Value* args, int count) { set_operation(result, args, SET_EXCLUDE); }
