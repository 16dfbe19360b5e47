// The element test and its hash. The hash may be coarser than the test (equal hashes are
// always confirmed by the test), never finer: whatever the test treats as equal must hash
// alike, so numbers hash by their double value, and chars, text and words by folded case.
#include "natives/element.h"

#include <cstring>

#include "core/ascii.h"
#include "core/intern.h"
#include "core/series.h"

// From natives/compare.cpp.
bool compare_equal(const Value& a, const Value& b, bool strict);
int64_t compare_date_instant(const Value& date);

bool element_match(const Value& e, const Value& v, bool case_sensitive) {
    if (v.type == TYPE_DATATYPE) return e.type == v.datatype;
    if (!case_sensitive && e.type == v.type) {
        if (v.type == TYPE_CHAR) return ascii_lower(e.ch) == ascii_lower(v.ch);
        if (v.type == TYPE_STRING) return element_text_equal_folded(e, v);
    }
    return compare_equal(e, v, false);
}

// ---- hashing ------------------------------------------------------------------------------

// Blocks are hashed from at most this many elements, nested at most this deep: equal blocks
// agree on any prefix, and the bound keeps hashing linear and safe on cyclic blocks.
enum { HASH_BLOCK_ELEMENTS = 8, HASH_BLOCK_DEPTH = 3 };

static uint64_t mix(uint64_t h, uint64_t x) {
    h ^= x + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

static uint64_t pointer_bits(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// An integer and a decimal are equal when the integer's double equals the decimal, so both
// hash the double; 0.0 and -0.0 are equal and hash alike.
static uint64_t number_bits(double d) {
    if (d == 0) d = 0;
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

static uint64_t folded_text_hash(const Value& v, uint64_t h) {
    const uint8_t* p = v.series->bytes + v.index;
    uint32_t n = series_remaining(v);
    h = mix(h, n);
    for (uint32_t i = 0; i < n; i++) h = mix(h, ascii_lower(p[i]));
    return h;
}

static uint64_t hash_at_depth(const Value& v, int depth) {
    // Integers and decimals share a tag since they can be equal to each other.
    uint64_t h = mix(0, v.type == TYPE_INTEGER ? TYPE_DECIMAL : v.type);
    switch (v.type) {
        case TYPE_LOGIC: return mix(h, v.logic);
        case TYPE_INTEGER: return mix(h, number_bits(static_cast<double>(v.integer)));
        case TYPE_DECIMAL: return mix(h, number_bits(v.decimal));
        case TYPE_CHAR: return mix(h, ascii_lower(v.ch));
        case TYPE_TUPLE:
            h = mix(h, v.tuple_len);
            for (int i = 0; i < v.tuple_len && i < 10; i++) h = mix(h, v.tuple[i]);
            return h;
        case TYPE_PAIR: return mix(mix(h, v.pair.x), v.pair.y);
        case TYPE_STRING:
        case TYPE_BINARY:
        case TYPE_FILE:
        case TYPE_URL:
        case TYPE_EMAIL:
        case TYPE_ISSUE:
        case TYPE_TAG: return folded_text_hash(v, h);
        case TYPE_BLOCK:
        case TYPE_PAREN: {
            uint32_t n = series_remaining(v);
            h = mix(h, n);
            if (depth >= HASH_BLOCK_DEPTH) return h;
            for (uint32_t i = 0; i < n && i < HASH_BLOCK_ELEMENTS; i++)
                h = mix(h, hash_at_depth(v.series->cells[v.index + i], depth + 1));
            return h;
        }
        case TYPE_WORD:
        case TYPE_SET_WORD:
        case TYPE_GET_WORD:
        case TYPE_LIT_WORD:
        case TYPE_REFINEMENT: return mix(h, v.word.sym->fold);
        case TYPE_PATH:
        case TYPE_SET_PATH:
        case TYPE_GET_PATH:
        case TYPE_LIT_PATH:
        case TYPE_BITSET: return mix(h, pointer_bits(v.series));
        case TYPE_OBJECT: return mix(h, pointer_bits(v.object));
        case TYPE_FUNCTION:
        case TYPE_NATIVE:
        case TYPE_ROUTINE: return mix(h, pointer_bits(v.func));
        case TYPE_DATATYPE: return mix(h, v.datatype);
        case TYPE_TIME: return mix(mix(h, v.time.secs), v.time.nanos);
        case TYPE_DATE: return mix(h, compare_date_instant(v));
        case TYPE_MONEY: return mix(h, v.money);
        case TYPE_IMAGE: return mix(h, pointer_bits(v.image));
        case TYPE_LIBRARY:
        case TYPE_STRUCT: return mix(h, pointer_bits(v.record));
        default: return h;  // none, unset, error, vector ...: the type alone
    }
}

uint64_t element_hash(const Value& v) { return hash_at_depth(v, 0); }
