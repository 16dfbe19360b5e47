// unique (duplicates dropped through a hash set, so a large block costs linear time), the
// replace row, and the hash that makes that possible: consistent with the equality test,
// so equal values always land in the same bucket and only those are compared.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/intern.h"
#include "core/series.h"
#include "natives/search.h"
#include "natives/series.h"

// ---- the hash ------------------------------------------------------------------------------

static uint64_t mix(uint64_t h, uint64_t x) {
    h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

static uint64_t finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

static uint64_t mix_bytes(uint64_t h, const uint8_t* bytes, uint32_t n, bool fold) {
    uint64_t f = 0xcbf29ce484222325ull;
    for (uint32_t i = 0; i < n; i++) f = (f ^ (fold ? search_fold(bytes[i]) : bytes[i])) * 0x100000001b3ull;
    return mix(h, f);
}

// Integers and decimals are equal across types when the integer's double equals the decimal,
// so both hash through that double; -0.0 equals 0.0 and hashes like it.
static uint64_t mix_number(uint64_t h, double d) {
    if (d == 0) d = 0;
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return mix(mix(h, TYPE_INTEGER), bits);
}

// Blocks hash their length and their first few elements, a few levels down: equal blocks
// agree on all of that, and a block holding itself cannot send the hash round forever.
constexpr int HASH_DEPTH = 3;
constexpr uint32_t HASH_ELEMENTS = 8;

static uint64_t hash_value(const Value& v, bool fold, int depth) {
    uint64_t h = 0;
    switch (v.type) {
    case TYPE_INTEGER: return mix_number(h, static_cast<double>(v.integer));
    case TYPE_DECIMAL: return mix_number(h, v.decimal);
    case TYPE_CHAR: return mix(mix(h, TYPE_CHAR), fold ? search_fold(v.ch) : v.ch);
    default: break;
    }
    h = mix(h, v.type);
    switch (v.type) {
    case TYPE_LOGIC: return mix(h, v.logic);
    case TYPE_TUPLE: return mix_bytes(mix(h, v.tuple_len), v.tuple, v.tuple_len, false);
    case TYPE_PAIR: return mix(mix(h, v.pair.x), v.pair.y);
    case TYPE_STRING:
    case TYPE_BINARY:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_EMAIL:
    case TYPE_ISSUE:
    case TYPE_TAG:
        return mix_bytes(h, v.series->bytes + std::min(v.index, v.series->length), series_remaining(v),
                         fold && v.type == TYPE_STRING);
    case TYPE_BLOCK:
    case TYPE_PAREN: {
        uint32_t n = series_remaining(v);
        h = mix(h, n);
        if (depth >= HASH_DEPTH) return h;
        for (uint32_t i = 0; i < n && i < HASH_ELEMENTS; i++) {
            h = mix(h, hash_value(v.series->cells[v.index + i], false, depth + 1));
        }
        return h;
    }
    case TYPE_WORD:
    case TYPE_SET_WORD:
    case TYPE_GET_WORD:
    case TYPE_LIT_WORD:
    case TYPE_REFINEMENT: return mix(h, v.word.sym->fold);
    case TYPE_TIME: return mix(mix(h, v.time.secs), v.time.nanos);
    case TYPE_DATE:  // the instant; unsigned arithmetic wraps instead of overflowing
        return mix(h, static_cast<uint64_t>(v.date.day) * 86400u + static_cast<uint64_t>(v.date.secs) -
                          static_cast<uint64_t>(v.date.zone) * 60u);
    case TYPE_MONEY: return mix(h, v.money);
    case TYPE_DATATYPE: return mix(h, v.datatype);
    case TYPE_OBJECT:
    case TYPE_FUNCTION:
    case TYPE_NATIVE:
    case TYPE_IMAGE:
    case TYPE_BITSET:
    case TYPE_PATH:
    case TYPE_SET_PATH:
    case TYPE_GET_PATH:
    case TYPE_LIT_PATH:
    case TYPE_LIBRARY:
    case TYPE_ROUTINE:
    case TYPE_STRUCT: return mix(h, reinterpret_cast<uintptr_t>(v.record));
    default: return h;  // none, unset, errors and the rest: equal ones share the type
    }
}

uint64_t search_hash(const Value& v, bool fold) { return finish(hash_value(v, fold, 0)); }

// ---- unique --------------------------------------------------------------------------------

// Open addressing over the indexes of the kept elements; each slot also keeps the hash so
// most probes settle without comparing values.
struct KeptSet {
    std::vector<uint32_t> slot;  // kept index + 1, or 0 for an empty slot
    std::vector<uint64_t> hash;
    uint64_t mask;
};

static KeptSet kept_set_for(uint32_t n) {
    uint64_t size = 16;
    while (size < static_cast<uint64_t>(n) * 2) size *= 2;
    return KeptSet{std::vector<uint32_t>(size, 0), std::vector<uint64_t>(size, 0), size - 1};
}

void n_unique(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    if (v.type != TYPE_BLOCK) {
        *result = v;
        return;
    }
    uint32_t n = series_remaining(v);
    Value out = make_block(n + 1);
    KeptSet set = kept_set_for(n);
    for (uint32_t i = 0; i < n; i++) {
        Value e = v.series->cells[v.index + i];
        // NaN equals nothing, not even itself: it is always kept and never looked up.
        bool never_equal = e.type == TYPE_DECIMAL && std::isnan(e.decimal);
        uint64_t h = search_hash(e, false);
        uint64_t at = h & set.mask;
        bool duplicate = false;
        while (!never_equal && set.slot[at]) {
            if (set.hash[at] == h && compare_equal(out.series->cells[set.slot[at] - 1], e, false)) {
                duplicate = true;
                break;
            }
            at = (at + 1) & set.mask;
        }
        if (duplicate) continue;
        series_append_value(out.series, e);
        if (never_equal) continue;
        set.slot[at] = out.series->length;
        set.hash[at] = h;
    }
    *result = out;
}

// ---- the replace row -----------------------------------------------------------------------

// A new block from the head of the target: where the element equals search and at least
// three elements remain, the replacement goes in and the walk moves on by three.
void n_replace(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    const Value& search = series_arg(args, count, 1);
    const Value& replacement = series_arg(args, count, 2);
    if (target.type != TYPE_BLOCK) {
        *result = target;
        return;
    }
    Series* s = target.series;
    Value out = make_block(s->length + 1);
    for (uint32_t k = 0; k < s->length;) {
        if (s->length - k >= 3 && compare_equal(s->cells[k], search, false)) {
            series_append_value(out.series, replacement);
            k += 3;
        } else {
            series_append_value(out.series, s->cells[k]);
            k += 1;
        }
    }
    *result = out;
}
