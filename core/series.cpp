// Series storage: creation, growth by doubling, insertion and removal.
#include "core/series.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"

static size_t element_size(SeriesKind kind) { return kind == KIND_VALUES ? sizeof(Value) : 1; }

// The bytes of storage for capacity elements; text keeps room for its terminating zero.
static size_t storage_bytes(SeriesKind kind, uint64_t capacity) {
    return capacity * element_size(kind) + (kind == KIND_TEXT ? 1 : 0);
}

// From this size on, new storage is made resident in one call before it is cleared, rather
// than a page fault at a time as the clearing reaches each page.
static constexpr size_t POPULATED_STORAGE_BYTES = 64 * 1024;

// Storage for capacity elements, cleared unless the caller is about to write all of it.
static void* allocate_storage(SeriesKind kind, uint32_t capacity, bool cleared = true) {
    size_t bytes = storage_bytes(kind, capacity);
    bool large = bytes >= POPULATED_STORAGE_BYTES;
    if (kind == KIND_VALUES && !large) return mem_alloc(bytes);  // cleared by the collector
    void* p = kind == KIND_VALUES ? mem_alloc_uncleared(bytes) : mem_alloc_bytes(bytes);
    if (large) mem_populate(p, bytes);
    if (cleared) memset(p, 0, bytes);
    return p;
}

// Text and blocks up to this much storage live in the same block as their record, right after
// it: one allocation instead of two for the many short strings and blocks scripts make. The
// block is scanned, text and all; words of text are not addresses the collector would keep.
// Bytes (binary, bitsets) keep storage of their own, which is never scanned.
static constexpr size_t INLINE_STORAGE_BYTES = 480;

static uint8_t* inline_storage(Series* s) { return reinterpret_cast<uint8_t*>(s + 1); }

// Whether s's storage lives in its record's block, which no call may resize or free.
static bool storage_is_inline(Series* s) { return s->bytes == inline_storage(s); }

static_assert(sizeof(Series) % alignof(Value) == 0, "cells stored after the record stay aligned");

// A series record with room for n elements; storage of its own is cleared when asked.
static Series* make_series_record(SeriesKind kind, uint32_t n, bool cleared) {
    if (n < 1) n = 1;
    size_t bytes = storage_bytes(kind, n);
    Series* s;
    if (kind != KIND_BYTES && bytes <= INLINE_STORAGE_BYTES) {
        s = static_cast<Series*>(mem_alloc(sizeof(Series) + bytes));  // cleared by the collector
        s->bytes = inline_storage(s);
    } else {
        s = mem_new<Series>();
        s->bytes = static_cast<uint8_t*>(allocate_storage(kind, n, cleared));
    }
    s->kind = kind;
    s->capacity = n;
    return s;
}

Series* series_new(SeriesKind kind, uint32_t n) { return make_series_record(kind, n, true); }

Series* series_new_unfilled(SeriesKind kind, uint32_t n) { return make_series_record(kind, n, false); }

void series_fill_done(Series* s, uint32_t n) {
    size_t used = storage_bytes(s->kind, n);
    memset(s->bytes + used, 0, storage_bytes(s->kind, s->capacity) - used);
    series_changed(s);
    s->length = n;
    series_terminate(s);
}

// Storage from this size on grows into a block the collector does not clear, with the old
// block's pages handed back at once, so a growing series is resident about once, not three
// times (old block, new block cleared, then filled); a new block this large asks for huge
// pages before anything touches it.
static constexpr size_t LARGE_STORAGE_BYTES = 256 * 1024;

// A series that grew is likely to go on growing: this much of the room past what a move
// copies is made resident with it, in one call, rather than a page fault at a time as
// appends reach it. Beyond it, blocks this large get huge pages.
static constexpr size_t GROWTH_AHEAD_BYTES = 2 * 1024 * 1024;

// Moves large storage to a new block of new_bytes and frees the old one. Value cells in use
// are copied; raw bytes are copied up to the old capacity, since readers (files, inflate) fill
// the room past the length before they set it. The rest is zeroed: written where it was made
// resident ahead, else its pages are handed back. Nothing may point into the old storage (see
// the rule on Value* in lang/eval.cpp).
static void move_large_storage(Series* s, size_t old_bytes, size_t new_bytes) {
    bool values = s->kind == KIND_VALUES;
    size_t kept = values ? sizeof(Value) * s->length : old_bytes;
    size_t ahead = std::min(new_bytes - kept, GROWTH_AHEAD_BYTES);
    uint8_t* p = static_cast<uint8_t*>(values ? mem_alloc_uncleared(new_bytes) : mem_alloc_bytes(new_bytes));
    mem_populate(p, kept + ahead);
    memcpy(p, s->bytes, kept);
    memset(p + kept, 0, ahead);
    mem_zero(p + kept + ahead, new_bytes - kept - ahead);
    if (!storage_is_inline(s)) mem_free(s->bytes, old_bytes);
    s->bytes = p;
}

void series_ensure(Series* s, uint32_t n) {
    if (s->capacity >= n) return;
    uint64_t c = s->capacity ? s->capacity : 1;
    while (c < n) c *= 2;
    if (c > UINT32_MAX - 1) c = UINT32_MAX - 1;
    size_t old_bytes = storage_bytes(s->kind, s->capacity);
    size_t new_bytes = storage_bytes(s->kind, c);
    if (new_bytes >= LARGE_STORAGE_BYTES) {
        move_large_storage(s, old_bytes, new_bytes);
    } else {
        uint8_t* p;
        if (storage_is_inline(s)) {
            // Storage in the record's block moves to a block of its own.
            p = static_cast<uint8_t*>(allocate_storage(s->kind, static_cast<uint32_t>(c)));
            memcpy(p, s->bytes, old_bytes);
        } else {
            // The collector rounds blocks up to a size class, so a short series often has the
            // room already; its reallocation would give a new block all the same when the old
            // one is more than twice the size asked.
            p = new_bytes <= mem_usable_bytes(s->bytes) ? s->bytes
                                                        : static_cast<uint8_t*>(mem_realloc(s->bytes, new_bytes));
            memset(p + old_bytes, 0, new_bytes - old_bytes);
        }
        s->bytes = p;
    }
    s->capacity = static_cast<uint32_t>(c);
}

void series_become_text(Series* s) {
    if (s->kind == KIND_TEXT) return;
    // Bytes keep storage of their own (never in the record's block), which may be resized.
    s->bytes = static_cast<uint8_t*>(mem_realloc(s->bytes, static_cast<size_t>(s->capacity) + 1));
    s->bytes[s->length] = 0;
    s->kind = KIND_TEXT;
}

void series_append_bytes_growing(Series* s, const void* bytes, uint32_t n) {
    series_ensure(s, s->length + n);
    series_append_bytes(s, bytes, n);
}

void series_append_byte(Series* s, uint8_t b) {
    series_ensure(s, s->length + 1);
    s->bytes[s->length++] = b;
    series_terminate(s);
}

void series_append_text(Series* s, const char* text) {
    series_append_bytes(s, text, static_cast<uint32_t>(strlen(text)));
}

void series_insert_span(Series* s, int64_t at, const void* from, uint32_t n) {
    if (at < 0) at = 0;
    if (at > s->length) at = s->length;
    series_ensure(s, s->length + n);
    series_changed(s);
    size_t es = element_size(s->kind);
    uint8_t* base = s->bytes + at * es;
    if (at < s->length) memmove(base + n * es, base, (s->length - at) * es);
    memmove(base, from, n * es);
    s->length += n;
    series_terminate(s);
}

void series_insert_value(Series* s, int64_t at, const Value& v) {
    Value copy = v;  // v may live inside s
    series_insert_span(s, at, &copy, 1);
}

void series_insert_byte(Series* s, int64_t at, uint8_t b) { series_insert_span(s, at, &b, 1); }

void series_remove(Series* s, int64_t at, int64_t n) {
    if (at < 0) at = 0;
    if (at >= s->length || n <= 0) return;
    if (n > s->length - at) n = s->length - at;
    series_changed(s);
    size_t es = element_size(s->kind);
    uint8_t* base = s->bytes + at * es;
    memmove(base, base + n * es, (s->length - at - n) * es);
    s->length -= static_cast<uint32_t>(n);
    if (s->kind == KIND_VALUES) memset(&s->cells[s->length], 0, n * es);
    series_terminate(s);
}

void series_set_length(Series* s, uint32_t n) {
    series_ensure(s, n);
    series_changed(s);
    s->length = n;
    series_terminate(s);
}

Series* series_copy_part(const Series* s, uint32_t from, uint32_t n, uint32_t room) {
    if (from > s->length) from = s->length;
    if (n > s->length - from) n = s->length - from;
    Series* copy = series_new(s->kind, n + std::min(room, UINT32_MAX - 1 - n));
    memcpy(copy->bytes, s->bytes + from * element_size(s->kind), n * element_size(s->kind));
    copy->length = n;
    series_terminate(copy);
    return copy;
}
