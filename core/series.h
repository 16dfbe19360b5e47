// The shared record behind every series value, and its operations. The operations work on
// elements, never on a value's index.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/value.h"

struct Plan;

enum SeriesKind : uint8_t {
    KIND_BYTES = 3,   // raw bytes: binary, bitset
    KIND_TEXT = 5,    // text bytes with a terminating zero after the last element
    KIND_VALUES = 10, // value cells: block, paren, paths
};

struct Series {
    SeriesKind kind;   // element kind
    bool line_end;     // mold writes a line break before the closing bracket
    uint8_t walks;     // blocks: walks without a plan since the last plan was made or the cells
                       //   changed (saturating)
    uint8_t plans_made;// blocks: plans made for it so far (saturating)
    uint32_t length;   // elements in use
    uint32_t capacity; // elements allocated
    uint32_t searches; // blocks: searches by find and select since the cells changed (see
                       //   natives/block_index.h)
    union {
        Value* cells;  // KIND_VALUES
        uint8_t* bytes;// KIND_BYTES and KIND_TEXT
    };
    // Blocks the evaluator walks often: the cells decoded ahead (lang/plan.h), or null. Every
    // change of a block's cells or length drops it through series_changed, so the evaluator
    // never follows a decoding of cells that are no longer there. A large block searched often
    // holds its search index here instead (natives/block_index.h), dropped the same way.
    Plan* plan;
};

// To be called by everything that writes a block's cells (a cell, a word's binding, the order
// of cells) or changes its length, before or after the write: it drops the evaluator's decoded
// form of the cells and the search index. Growth that only moves storage needs no call.
inline void series_changed(Series* s) {
    s->plan = nullptr;
    s->walks = 0;
    s->searches = 0;
}

// A new series with room for n elements (n below 1 becomes 1); text starts with its zero.
Series* series_new(SeriesKind kind, uint32_t n);
// A new series with room for n elements whose storage of its own is left as the allocator gave
// it, for a reader about to fill it: clearing megabytes that a read then overwrites costs as
// much as the read. series_fill_done(s, length) then clears the room the caller left
// past the length (at most the capacity) and sets the length, so that storage past the length
// reads as zero, as in every other series.
Series* series_new_unfilled(SeriesKind kind, uint32_t n);
void series_fill_done(Series* s, uint32_t n);
// Makes room for n elements, doubling the capacity until it suffices.
void series_ensure(Series* s, uint32_t n);
// A byte series about to be shared with a string becomes a text series: it gains room for the
// terminating zero that text keeps after its last byte. Binary operations are unaffected.
void series_become_text(Series* s);
// Appends one value cell; inline for the same reason as series_append_bytes below.
inline void series_append_value(Series* s, const Value& v) {
    Value copy = v;  // v may live inside s, whose storage growth moves
    if (s->length >= s->capacity) series_ensure(s, s->length + 1);
    series_changed(s);
    s->cells[s->length++] = copy;
}
void series_append_byte(Series* s, uint8_t b);
// Writes the zero after the last element of text (there is always room for it).
inline void series_terminate(Series* s) {
    if (s->kind == KIND_TEXT) s->bytes[s->length] = 0;
}
// Copies n bytes between storage that does not overlap. Up to 16 bytes are copied as two
// loads and two stores of a width that fits, overlapping in the middle: for the few bytes of
// a typical append, a call of memcpy costs several times the copy.
template <typename Word>
[[gnu::always_inline]] inline void series_copy_two_words(uint8_t* to, const uint8_t* from, uint32_t n) {
    Word first, last;
    memcpy(&first, from, sizeof(Word));
    memcpy(&last, from + n - sizeof(Word), sizeof(Word));
    memcpy(to, &first, sizeof(Word));
    memcpy(to + n - sizeof(Word), &last, sizeof(Word));
}
inline void series_copy_bytes(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n < 4) {
        if (n >= 2) {
            series_copy_two_words<uint16_t>(to, from, n);
        } else if (n == 1) {
            to[0] = from[0];
        }
    } else if (n <= 8) {
        series_copy_two_words<uint32_t>(to, from, n);
    } else if (n <= 16) {
        series_copy_two_words<uint64_t>(to, from, n);
    } else {
        memcpy(to, from, n);
    }
}
void series_append_bytes_growing(Series* s, const void* bytes, uint32_t n);
// Appends n bytes from outside s's own storage (growth would move them). Inline: appending a
// few bytes to a series with room is the commonest case of all, and costs no call. Growth goes
// out of line, so that the common case keeps nothing across a call.
[[gnu::always_inline]] inline void series_append_bytes(Series* s, const void* bytes, uint32_t n) {
    if (n > s->capacity - s->length) return series_append_bytes_growing(s, bytes, n);
    series_copy_bytes(s->bytes + s->length, static_cast<const uint8_t*>(bytes), n);
    s->length += n;
    series_terminate(s);
}
void series_append_text(Series* s, const char* text);
// Inserts one element at `at` (clamped to 0..length), moving the tail up.
void series_insert_value(Series* s, int64_t at, const Value& v);
void series_insert_byte(Series* s, int64_t at, uint8_t b);
// Inserts n elements taken from `from` (values or bytes by kind) at `at`, clamped.
void series_insert_span(Series* s, int64_t at, const void* from, uint32_t n);
// Removes up to n elements starting at `at`; nothing when at >= length or n <= 0.
void series_remove(Series* s, int64_t at, int64_t n);
// Sets the length to n (n <= capacity after ensure) and re-terminates text.
void series_set_length(Series* s, uint32_t n);
// A new series holding elements [from, from+n) of s, of the same kind, with room for `room`
// more elements (clamped n and room stay below the series limit).
Series* series_copy_part(const Series* s, uint32_t from, uint32_t n, uint32_t room = 0);

inline Value* series_cell(Series* s, uint32_t i) { return &s->cells[i]; }
// The text of a text series from a position (always zero-terminated).
inline const char* series_text(const Series* s, uint32_t from = 0) {
    return reinterpret_cast<const char*>(s->bytes + from);
}
// Elements from the value's index to the end (0 when the index is past the end).
inline uint32_t series_remaining(const Value& v) {
    return v.index < v.series->length ? v.series->length - v.index : 0;
}
