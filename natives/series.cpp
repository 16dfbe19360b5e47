// Helpers shared by the series, search and conversion natives.
#include "natives/series.h"

#include <cstring>

#include "core/error.h"
#include "lang/mold.h"

// The last test is a range check on the enum, so TYPE_FILE through TYPE_TAG must stay contiguous,
// with nothing between them whose cell lacks a Series.
bool series_is_sequence(TypeId t) {
    return t == TYPE_STRING || t == TYPE_BINARY || t == TYPE_BLOCK || t == TYPE_PAREN ||
           (t >= TYPE_FILE && t <= TYPE_TAG);
}

bool series_is_positioned(TypeId t) { return series_is_sequence(t) || t == TYPE_IMAGE; }

// Ignores the position. Any type but image is read through v.series, so callers must first know
// that the value is positioned.
uint32_t series_total(const Value& v) {
    if (v.type == TYPE_IMAGE) {
        if (!v.image) return 0;
        return static_cast<uint32_t>(static_cast<uint64_t>(v.image->width) * v.image->height);
    }
    return v.series->length;
}

Value series_at(const Value& v, int64_t position) {
    int64_t total = series_total(v);
    Value out = v;
    // Clamping happens in 64 bits before the narrowing cast, so -1 becomes 0 instead of a huge
    // index. The total itself is allowed: it is the tail.
    out.index = static_cast<uint32_t>(position < 0 ? 0 : position > total ? total : position);
    return out;
}

// Types whose cell refers to a Series (bitsets excluded: they are sets, not ranges).
static bool holds_series(TypeId t) { return series_is_sequence(t) || is_any_path(t); }

// The count is not clamped and can be negative: with target at index 5 and range at index 2 of the
// same Series it is -3. The caller must bound it, as search_find does with 0 .. remaining.
bool series_part_length(const Value& target, const Value& range, int64_t* count) {
    if (range.type == TYPE_INTEGER) {
        *count = range.integer;
        return true;
    }
    if (!holds_series(range.type)) return false;
    if (holds_series(target.type) && range.series == target.series) {
        *count = static_cast<int64_t>(range.index) - target.index;
    } else {
        *count = static_cast<int64_t>(range.series->length) - range.index;
    }
    return true;
}

// Wider numbers are truncated, not rejected: integer 300 gives 44. On false, *out is left
// unwritten.
bool series_payload_byte(const Value& v, uint8_t* out) {
    switch (v.type) {
    case TYPE_NONE:
    case TYPE_UNSET: *out = 0; return true;
    case TYPE_LOGIC: *out = v.logic ? 1 : 0; return true;
    case TYPE_INTEGER: *out = static_cast<uint8_t>(v.integer); return true;
    case TYPE_DECIMAL: {
        uint64_t bits;
        static_assert(sizeof bits == sizeof v.decimal);
        // This takes the low byte of the bit pattern, not of the number: 1.0 gives 0, since its
        // low mantissa bits are all zero.
        memcpy(&bits, &v.decimal, sizeof bits);
        *out = static_cast<uint8_t>(bits);
        return true;
    }
    case TYPE_CHAR: *out = v.ch; return true;
    case TYPE_TUPLE: *out = v.tuple[0]; return true;
    case TYPE_PAIR: *out = static_cast<uint8_t>(v.pair.x); return true;
    case TYPE_DATATYPE: *out = static_cast<uint8_t>(v.datatype); return true;
    case TYPE_TIME: *out = static_cast<uint8_t>(v.time.secs); return true;
    case TYPE_DATE: *out = static_cast<uint8_t>(v.date.day); return true;
    case TYPE_MONEY: *out = static_cast<uint8_t>(v.money); return true;
    default: return false;
    }
}

std::string series_text_of(const Value& v) {
    // A string forms as its characters from its position: no molding needed.
    if (v.type == TYPE_STRING) {
        uint32_t n = series_remaining(v);
        return n ? std::string(series_text(v.series, v.index), n) : std::string();
    }
    // A paren also goes this way; only a block has its elements joined without separators.
    if (v.type != TYPE_BLOCK) return mold_data_text(v, false);
    // The elements' texts are written one after another into one buffer.
    Series* text = series_new(KIND_TEXT, 32);
    Series* s = v.series;
    for (uint32_t i = v.index; i < s->length; i++) mold_into(text, s->cells[i], false);
    return std::string(series_text(text), text->length);
}

std::string series_bytes_of(const Value& v) {
    switch (v.type) {
    case TYPE_BINARY:
    case TYPE_STRING:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_EMAIL:
    case TYPE_TAG: {
        // An index past the end is pulled back to the length, so the pointer never goes beyond the
        // end of the bytes.
        uint32_t from = v.index < v.series->length ? v.index : v.series->length;
        return std::string(reinterpret_cast<const char*>(v.series->bytes + from), series_remaining(v));
    }
    case TYPE_CHAR: return std::string(1, static_cast<char>(v.ch));
    // Issues and blocks land here too, so a block is formed as a whole, unlike in series_text_of.
    default: return mold_data_text(v, false);
    }
}

