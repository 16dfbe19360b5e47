// Element access: first .. tenth, last, pick and poke over every type they accept. Indexes are
// 1-based; an index out of range gives none and never raises. Only first at the tail of a
// series raises (past-end).
#include "natives/series.h"

#include "core/context.h"
#include "core/error.h"
#include "core/function.h"
#include "ffi/struct.h"
#include "ports/port_actions.h"

// ---- reading one element ---------------------------------------------------------------

// Element i (0-based, from the head of the Series) of a sequence as a value: a char of text,
// an integer byte of a binary, the cell of a block. The caller checks i against the length.
static Value sequence_element(const Value& v, uint32_t i) {
    if (v.type == TYPE_BINARY) return make_integer(v.series->bytes[i]);
    if (v.type == TYPE_BLOCK || v.type == TYPE_PAREN) return v.series->cells[i];
    return make_char(v.series->bytes[i]);
}

// Pixel i of an image as red.green.blue.transparency (full transparency makes a 3-tuple).
static Value pixel_tuple(const Image* img, uint32_t i) {
    const uint8_t* p = img->pixels + static_cast<size_t>(i) * 4;
    return make_tuple4(p[0], p[1], p[2], p[3]);
}

static Value time_part(const Value& t, int n) {
    switch (n) {
    case 0: return make_integer(t.time.secs / 3600);
    case 1: return make_integer((t.time.secs % 3600) / 60);
    case 2: return make_decimal(static_cast<double>(t.time.secs % 60) + t.time.nanos / 1e9);
    default: return make_none();
    }
}

static Value date_part(const Value& d, int n) {
    int64_t year;
    unsigned month, day;
    civil_from_days(d.date.day, &year, &month, &day);
    switch (n) {
    case 0: return make_integer(year);
    case 1: return make_integer(month);
    case 2: return make_integer(day);
    default: return make_none();
    }
}

static bool is_self(const Symbol* name) {
    static Symbol* self = intern("self");
    return name == self;
}

// first, second and third of an object: its words (self first), its values (the object
// first), or set-word and value pairs (self left out).
static Value object_part(const Value& obj, int n) {
    Context* c = obj.object;
    if (n > 2) return make_none();
    Value block = make_block(c->count * (n == 2 ? 2 : 1) + 1);
    Series* out = block.series;
    if (n == 0) series_append_value(out, make_word(TYPE_WORD, intern("self"), c));
    if (n == 1) series_append_value(out, obj);
    for (uint32_t i = 0; i < c->count; i++) {
        Symbol* name = c->names[i];
        if (is_self(name)) continue;
        if (n == 0) series_append_value(out, make_word(TYPE_WORD, name, c));
        if (n == 2) series_append_value(out, make_word(TYPE_SET_WORD, name, c));
        if (n >= 1) series_append_value(out, c->values[i]);
    }
    return block;
}

// The shared accessor of first (n = 0) .. tenth (n = 9).
static Value ordinal(const Value& v, int n) {
    switch (v.type) {
    case TYPE_PAREN:
        if (n > 0) return make_none();
        [[fallthrough]];
    case TYPE_STRING:
    case TYPE_BINARY:
    case TYPE_BLOCK:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_EMAIL:
    case TYPE_ISSUE:
    case TYPE_TAG: {
        uint64_t i = static_cast<uint64_t>(v.index) + n;
        if (i < v.series->length) return sequence_element(v, static_cast<uint32_t>(i));
        if (n == 0) raise_error("past-end");
        return make_none();
    }
    case TYPE_TUPLE: return n < v.tuple_len ? make_integer(v.tuple[n]) : make_none();
    case TYPE_PAIR: return n == 0 ? make_integer(v.pair.x) : n == 1 ? make_integer(v.pair.y) : make_none();
    case TYPE_TIME: return time_part(v, n);
    case TYPE_DATE: return date_part(v, n);
    case TYPE_OBJECT: return object_part(v, n);
    case TYPE_FUNCTION:
    case TYPE_NATIVE:
    case TYPE_ROUTINE:
        if (!v.func) return make_none();
        return n == 0 || n == 2 ? v.func->spec : n == 1 ? function_body_handed_out(v.func) : make_none();
    case TYPE_IMAGE: {
        uint64_t i = static_cast<uint64_t>(v.index) + n;
        return i < series_total(v) ? pixel_tuple(v.image, static_cast<uint32_t>(i)) : make_none();
    }
    case TYPE_STRUCT: return n <= 2 ? struct_ordinal(v, n) : make_none();
    default: return n == 0 ? v : make_none();
    }
}

void n_first(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    if (v.type == TYPE_OBJECT && port_first(result, v)) return;
    *result = ordinal(v, 0);
}
void n_second(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 1); }
void n_third(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 2); }
void n_fourth(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 3); }
void n_fifth(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 4); }
void n_sixth(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 5); }
void n_seventh(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 6); }
void n_eighth(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 7); }
void n_ninth(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 8); }
void n_tenth(Value* result, Value* args, int count) { *result = ordinal(series_arg(args, count, 0), 9); }

// The last element of the whole Series; none when the value's position is at the tail.
void n_last(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = make_none();
    if (v.type == TYPE_TUPLE) {
        if (v.tuple_len > 0) *result = make_integer(v.tuple[v.tuple_len - 1]);
    } else if (series_is_sequence(v.type) && v.index < v.series->length) {
        *result = sequence_element(v, v.series->length - 1);
    }
}

// ---- pick and poke -----------------------------------------------------------------------

// A pick or poke index: an integer, or a logic (true 1, false 2).
static bool pick_index(const Value& index, int64_t* out) {
    if (index.type == TYPE_INTEGER) {
        *out = index.integer;
        return true;
    }
    if (index.type == TYPE_LOGIC) {
        *out = index.logic ? 1 : 2;
        return true;
    }
    return false;
}

// The 0-based element of the Series that a 1-based index from the position names, or false.
static bool sequence_slot(const Value& v, int64_t index, uint32_t* slot) {
    if (index < 1 || index > static_cast<int64_t>(series_remaining(v))) return false;
    *slot = static_cast<uint32_t>(v.index + index - 1);
    return true;
}

// The pixel that a 1-based index names, counted from the first pixel (the position is not
// applied), or false.
static bool pixel_slot(const Value& img, int64_t index, uint32_t* slot) {
    if (index < 1 || index > static_cast<int64_t>(series_total(img))) return false;
    *slot = static_cast<uint32_t>(index - 1);
    return true;
}

static Value pick(const Value& v, const Value& index_value) {
    if (v.type == TYPE_OBJECT) {
        if (!is_any_word(index_value.type)) return make_none();
        int32_t slot = ctx_find(v.object, index_value.word.sym);
        return slot >= 0 ? v.object->values[slot] : make_none();
    }
    int64_t index;
    if (!pick_index(index_value, &index)) return make_none();
    uint32_t slot;
    switch (v.type) {
    case TYPE_TUPLE: return index >= 1 && index <= v.tuple_len ? make_integer(v.tuple[index - 1]) : make_none();
    case TYPE_PAIR: return index == 1 ? make_integer(v.pair.x) : index == 2 ? make_integer(v.pair.y) : make_none();
    case TYPE_TIME: return index >= 1 && index <= 3 ? time_part(v, static_cast<int>(index - 1)) : make_none();
    case TYPE_DATE: return index >= 1 && index <= 3 ? date_part(v, static_cast<int>(index - 1)) : make_none();
    case TYPE_IMAGE: return pixel_slot(v, index, &slot) ? pixel_tuple(v.image, slot) : make_none();
    default:
        if (series_is_sequence(v.type) && sequence_slot(v, index, &slot)) return sequence_element(v, slot);
        return make_none();
    }
}

void n_pick(Value* result, Value* args, int count) {
    *result = pick(series_arg(args, count, 0), series_arg(args, count, 1));
}

// Writes a tuple or an integer into a pixel; false for any other value.
static bool write_pixel(const Image* img, uint32_t slot, const Value& value) {
    uint8_t* p = img->pixels + static_cast<size_t>(slot) * 4;
    if (value.type == TYPE_TUPLE) {
        p[0] = value.tuple[0];
        p[1] = value.tuple[1];
        p[2] = value.tuple[2];
        p[3] = value.tuple_len >= 4 ? value.tuple[3] : 0;
        return true;
    }
    if (value.type == TYPE_INTEGER) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(value.integer);
        p[3] = 0;
        return true;
    }
    return false;
}

void n_poke(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    const Value& index_value = series_arg(args, count, 1);
    const Value& value = series_arg(args, count, 2);
    *result = make_none();
    switch (v.type) {
    case TYPE_TUPLE:
    case TYPE_PAIR:
    case TYPE_TIME:
    case TYPE_DATE:
        // A copy of the value: nothing can change, so poke answers what pick gives.
        *result = pick(v, index_value);
        return;
    default: break;
    }
    int64_t index;
    uint32_t slot;
    if (!pick_index(index_value, &index)) return;
    if (v.type == TYPE_IMAGE) {
        if (pixel_slot(v, index, &slot) && write_pixel(v.image, slot, value)) *result = value;
        return;
    }
    if (!series_is_sequence(v.type) || !sequence_slot(v, index, &slot)) return;
    if (v.type == TYPE_BLOCK || v.type == TYPE_PAREN) {
        series_changed(v.series);
        v.series->cells[slot] = value;
        *result = value;
        return;
    }
    // Text and binaries take the low byte of a scalar, and only through an integer index.
    uint8_t byte;
    if (index_value.type != TYPE_INTEGER) return;
    if (!series_payload_byte(value, &byte)) return;
    v.series->bytes[slot] = byte;
    *result = value;
}
