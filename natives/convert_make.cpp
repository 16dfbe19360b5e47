// make with a datatype (other than object! and function!, which the make native handles
// itself) or with an example value. Datatypes whose make builds nothing return the datatype.
#include "natives/convert.h"

#include <algorithm>

#include "core/error.h"
#include "core/series.h"
#include "lang/mold.h"
#include "lang/object.h"
#include "natives/bitset.h"
#include "natives/datetime.h"
#include "natives/series.h"

// Room reserved for a new empty series asked for by an integer spec; the series grows past it
// on demand, so a huge request costs nothing until it is filled.
static uint32_t reserve_for(const Value& spec) {
    if (spec.type != TYPE_INTEGER) return 1;
    return static_cast<uint32_t>(std::clamp<int64_t>(spec.integer, 1, 1 << 20));
}

static Value new_empty(TypeId t, const Value& spec) {
    SeriesKind kind = t == TYPE_BINARY ? KIND_BYTES : t == TYPE_BLOCK || t == TYPE_PAREN ? KIND_VALUES : KIND_TEXT;
    return make_series(t, series_new(kind, reserve_for(spec)));
}

// ---- images --------------------------------------------------------------------------------

// Sizes past the pixel cap raise out-of-range.
static Value blank_image(int64_t width, int64_t height) {
    if (!image_size_allowed(width, height)) raise_error("out-of-range", "image!");
    return make_image(static_cast<int>(std::max<int64_t>(width, 1)), static_cast<int>(std::max<int64_t>(height, 1)));
}

static void fill_pixels(const Image* img, int byte_from, int byte_to, const uint8_t* bytes) {
    size_t n = static_cast<size_t>(img->width) * img->height;
    for (size_t i = 0; i < n; i++) {
        for (int b = byte_from; b < byte_to; b++) img->pixels[i * 4 + b] = bytes[b];
    }
}

// A block holds the size (a pair, or n for n x n), then a colour tuple for every pixel
// (transparency from its fourth component, else opaque), then an integer transparency.
static Value image_from_block(const Value& block) {
    uint32_t n = series_remaining(block);
    const Value* e = block.series->cells + block.index;
    Value img = n == 0 ? blank_image(1, 1)
                : e[0].type == TYPE_PAIR    ? blank_image(e[0].pair.x, e[0].pair.y)
                : e[0].type == TYPE_INTEGER ? blank_image(e[0].integer, e[0].integer)
                                            : blank_image(1, 1);
    if (n >= 2 && e[1].type == TYPE_TUPLE) {
        uint8_t colour[4] = {e[1].tuple[0], e[1].tuple[1], e[1].tuple[2],
                             static_cast<uint8_t>(e[1].tuple_len >= 4 ? e[1].tuple[3] : 0)};
        fill_pixels(img.image, 0, 4, colour);
    }
    if (n >= 3 && e[2].type == TYPE_INTEGER) {
        uint8_t alpha[4] = {0, 0, 0, static_cast<uint8_t>(e[2].integer)};
        fill_pixels(img.image, 3, 4, alpha);
    }
    return img;
}

static Value make_image_value(const Value& spec) {
    switch (spec.type) {
    case TYPE_PAIR: return blank_image(spec.pair.x, spec.pair.y);
    case TYPE_INTEGER: return blank_image(spec.integer, spec.integer);
    case TYPE_IMAGE: return spec;
    case TYPE_BLOCK: return image_from_block(spec);
    default: return blank_image(1, 1);
    }
}

// ---- make ------------------------------------------------------------------------------------

static Value make_with_datatype(TypeId t, const Value& type, const Value& spec) {
    switch (t) {
    case TYPE_INTEGER: return spec.type == TYPE_INTEGER ? spec : make_integer(0);
    case TYPE_DECIMAL: return spec.type == TYPE_DECIMAL ? spec : make_decimal(0.0);
    case TYPE_TUPLE:
    case TYPE_PAIR:
    case TYPE_WORD:
    case TYPE_SET_WORD:
    case TYPE_GET_WORD:
    case TYPE_LIT_WORD:
    case TYPE_REFINEMENT: return convert_to(t, spec);
    case TYPE_STRING: return spec.type == TYPE_INTEGER ? new_empty(t, spec) : convert_formed(t, spec);
    case TYPE_FILE: return convert_formed(t, spec);
    case TYPE_BINARY:
        if (spec.type == TYPE_BINARY) return spec;
        return spec.type == TYPE_STRING ? convert_to(TYPE_BINARY, spec) : new_empty(t, spec);
    case TYPE_BLOCK:
        if (spec.type == TYPE_BLOCK) return spec;
        if (spec.type == TYPE_INTEGER) return new_empty(t, spec);
        return convert_holding(TYPE_BLOCK, spec);
    case TYPE_OBJECT: return object_make(nullptr, spec);
    case TYPE_TIME:
        if (spec.type == TYPE_TIME) return spec;
        return datetime_time_from_block(spec);
    case TYPE_DATE:
        if (spec.type == TYPE_DATE || spec.type == TYPE_BLOCK || spec.type == TYPE_PAREN) return convert_to_date(spec);
        return datetime_date_from_days(0);
    case TYPE_IMAGE: return make_image_value(spec);
    case TYPE_BITSET: return bitset_make(spec);
    default: return type;
    }
}

// An example object derives a new object; an example string, binary, block or paren gives a
// new empty series of its type; any other example is returned as it is.
static Value make_from_example(const Value& example, const Value& spec) {
    switch (example.type) {
    case TYPE_OBJECT: return object_make(example.object, spec);
    case TYPE_STRING:
    case TYPE_BINARY:
    case TYPE_BLOCK:
    case TYPE_PAREN: return new_empty(example.type, spec);
    default: return example;
    }
}

void convert_make(Value* result, const Value& type_or_example, const Value& spec) {
    const Value& t = type_or_example;
    *result = t.type == TYPE_DATATYPE ? make_with_datatype(t.datatype, t, spec) : make_from_example(t, spec);
}
