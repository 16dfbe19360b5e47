// Bitsets: sets of the 256 byte values, used as character classes by find and parse, and the
// set natives on two bitsets or two blocks. A bitset holds a raw-byte series of 32 bytes; byte
// value c is bit (c & 7) of byte (c >> 3).
#pragma once

#include <cstdint>

#include "core/value.h"

constexpr uint32_t BITSET_BYTES = 32;

// A new, empty bitset.
Value bitset_new();
// Whether byte value c is in the set.
bool bitset_has(const Value& bitset, uint8_t c);
// Adds byte value c to the set.
void bitset_include(const Value& bitset, uint8_t c);

// The block rule behind `charset`: a new bitset from a block's elements, read from the head
// (chars, strings' characters below 128, binaries' bytes, bitsets, word ranges `a - z`);
// any other spec gives an empty bitset.
Value bitset_from(const Value& spec);
// make bitset!: a string sets every character code below 128 of its text, a block follows
// bitset_from, anything else gives an empty bitset.
Value bitset_make(const Value& spec);
// to bitset!: a bitset itself, anything else bitset_from.
Value bitset_to(const Value& spec);

// natives
void n_charset(Value* result, Value* args, int count);
void n_union(Value* result, Value* args, int count);
void n_intersect(Value* result, Value* args, int count);
void n_difference(Value* result, Value* args, int count);
void n_exclude(Value* result, Value* args, int count);
