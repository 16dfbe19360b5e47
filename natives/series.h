// Helpers shared by the series natives (positions, access, change, copy), the search natives
// and the conversions: argument cells, positioned types, /part ranges and the text or bytes a
// value contributes when it is put into a string or a binary.
#pragma once

#include <string>

#include "core/error.h"
#include "core/series.h"

// Argument cell i, or none when the call supplied fewer cells (apply may pass fewer).
inline const Value& series_arg(const Value* args, int count, int i) {
    static const Value none{};
    return i < count ? args[i] : none;
}
// A refinement counts as given only when its flag cell is the logic true.
inline bool series_flag(const Value* args, int count, int i) {
    const Value& v = series_arg(args, count, i);
    return v.type == TYPE_LOGIC && v.logic;
}

// The positioned types: string, binary, block, paren, the five text types and image. The
// path types hold a series but are not positioned.
bool series_is_positioned(TypeId t);
// A positioned type whose elements live in a Series (every positioned type but image).
bool series_is_sequence(TypeId t);
// Elements of a positioned value: its Series length, or width x height pixels of an image.
uint32_t series_total(const Value& v);
// The same value at another position (clamped to 0 .. total).
Value series_at(const Value& v, int64_t position);

// The element count a /part range gives from target's position: an integer as it is; a series
// on target's Series its position minus target's; a series on another Series its remaining
// length. False for any other range (the caller then acts as if /part were not given).
bool series_part_length(const Value& target, const Value& range, int64_t* count);

// The low byte of a scalar's first payload word (a char's code, an integer's low byte ...).
// False for values whose payload is a reference (series, objects, functions ...): their bits
// are an address and mean nothing as a byte.
bool series_payload_byte(const Value& v, uint8_t* out);

// The formed text a value contributes to a string: for a block, the formed text of each of its
// elements from its position, concatenated without separators; otherwise its formed text.
std::string series_text_of(const Value& v);
// The bytes a value contributes to a binary: a binary's bytes from its position, a char's
// byte, the text of a string, file, url, email or tag from its position, else its formed text.
std::string series_bytes_of(const Value& v);

// Storage a series may be asked to reach by one operation (4 GiB); beyond it the request is
// refused with out-of-range instead of exhausting memory.
constexpr uint64_t SERIES_MAX_BYTES = uint64_t{1} << 32;
// Raises out-of-range naming the native when s would grow to total elements past the limit
// (or past what its 32-bit length can count).
inline void series_check_growth(const Series* s, uint64_t total, const char* native) {
    uint64_t element = s->kind == KIND_VALUES ? sizeof(Value) : 1;
    if (total >= UINT32_MAX || total > SERIES_MAX_BYTES / element) raise_error("out-of-range", native);
}

// Puts one value at the tail of a block or paren, as insert puts it there: past the limits it
// raises out-of-range naming the native. Inline while the block has room below the limits
// (one more cell then passes none); growth and the check go out of line. Both return true, so
// that a caller that answers a bool can make this its last call: the common case then keeps
// nothing across a call and saves no register.
bool series_insert_at_tail_growing(Series* s, const Value& v, const char* native);
[[gnu::always_inline]] inline bool series_insert_at_tail(Series* s, const Value& v, const char* native) {
    if (s->length >= s->capacity || s->length >= SERIES_MAX_BYTES / sizeof(Value)) {
        return series_insert_at_tail_growing(s, v, native);
    }
    series_changed(s);
    s->cells[s->length++] = v;
    return true;
}

// natives
void n_head(Value* result, Value* args, int count);
void n_tail(Value* result, Value* args, int count);
void n_next(Value* result, Value* args, int count);
void n_back(Value* result, Value* args, int count);
void n_skip(Value* result, Value* args, int count);
void n_at(Value* result, Value* args, int count);
void n_index_q(Value* result, Value* args, int count);
void n_head_q(Value* result, Value* args, int count);
void n_tail_q(Value* result, Value* args, int count);
void n_series_q(Value* result, Value* args, int count);
void n_length_q(Value* result, Value* args, int count);
void n_empty_q(Value* result, Value* args, int count);
void n_first(Value* result, Value* args, int count);
void n_second(Value* result, Value* args, int count);
void n_third(Value* result, Value* args, int count);
void n_fourth(Value* result, Value* args, int count);
void n_fifth(Value* result, Value* args, int count);
void n_sixth(Value* result, Value* args, int count);
void n_seventh(Value* result, Value* args, int count);
void n_eighth(Value* result, Value* args, int count);
void n_ninth(Value* result, Value* args, int count);
void n_tenth(Value* result, Value* args, int count);
void n_last(Value* result, Value* args, int count);
void n_pick(Value* result, Value* args, int count);
void n_poke(Value* result, Value* args, int count);
void n_insert(Value* result, Value* args, int count);
void n_append(Value* result, Value* args, int count);
void n_change(Value* result, Value* args, int count);
void n_remove(Value* result, Value* args, int count);
void n_clear(Value* result, Value* args, int count);
void n_reverse(Value* result, Value* args, int count);
void n_join(Value* result, Value* args, int count);
void n_copy(Value* result, Value* args, int count);
