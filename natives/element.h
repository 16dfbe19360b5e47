// The element test that searches and set operations use to ask whether a series element
// matches a value, and a hash that agrees with it so large blocks can be indexed.
#pragma once

#include <cstdint>

#include "core/ascii.h"
#include "core/series.h"
#include "core/value.h"

// Whether two text values are equal from their positions after folding to lower case. Inline:
// a search for a string among many calls it for every string of the same length.
inline bool element_text_equal_folded(const Value& a, const Value& b) {
    uint32_t n = series_remaining(a);
    if (n != series_remaining(b)) return false;
    const uint8_t* p = a.series->bytes + a.index;
    const uint8_t* q = b.series->bytes + b.index;
    for (uint32_t i = 0; i < n; i++)
        if (ascii_lower(p[i]) != ascii_lower(q[i])) return false;
    return true;
}

// Whether element e matches pattern v. A datatype pattern matches every element of that type.
// Without case_sensitive two chars, or two strings (compared from their positions), match when
// equal after folding to lower case. Everything else is the equality test, strict flag off.
bool element_match(const Value& e, const Value& v, bool case_sensitive);

// A hash of v such that element_match(e, v, false) implies element_hash(e) == element_hash(v)
// whenever v is not a datatype (datatype patterns match by type and are never looked up by
// hash). Blocks are hashed from a bounded prefix, so cyclic blocks are safe to hash.
uint64_t element_hash(const Value& v);
