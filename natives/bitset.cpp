// Building bitsets from specifications, and the bitset? predicate.
#include "natives/bitset.h"

#include <cstring>

#include "core/intern.h"
#include "core/series.h"

Value bitset_new() {
    Series* s = series_new(KIND_BYTES, BITSET_BYTES);
    memset(s->bytes, 0, BITSET_BYTES);
    s->length = BITSET_BYTES;
    return make_series(TYPE_BITSET, s);
}

// A bitset's series is always 32 bytes when this unit made it; the length check keeps a
// shorter one (should one ever be built elsewhere) from being read past its end.
bool bitset_has(const Value& bitset, uint8_t c) {
    const Series* s = bitset.series;
    return (c >> 3) < s->length && (s->bytes[c >> 3] >> (c & 7)) & 1;
}

void bitset_include(const Value& bitset, uint8_t c) {
    Series* s = bitset.series;
    if ((c >> 3) < s->length) s->bytes[c >> 3] |= static_cast<uint8_t>(1 << (c & 7));
}

static void include_text_below_128(const Value& set, const Value& text) {
    const uint8_t* p = text.series->bytes + text.index;
    uint32_t n = series_remaining(text);
    for (uint32_t i = 0; i < n; i++)
        if (p[i] < 128) bitset_include(set, p[i]);
}

static bool is_word_named_dash(const Value& v) {
    return v.type == TYPE_WORD && strcmp(v.word.sym->text, "-") == 0;
}

static void include_word_range(const Value& set, const Value& from, const Value& to) {
    unsigned first = static_cast<uint8_t>(from.word.sym->text[0]);
    unsigned last = static_cast<uint8_t>(to.word.sym->text[0]);
    for (unsigned c = first; c <= last; c++) bitset_include(set, static_cast<uint8_t>(c));
}

Value bitset_from(const Value& spec) {
    Value set = bitset_new();
    if (spec.type != TYPE_BLOCK) return set;
    const Series* s = spec.series;
    for (uint32_t i = 0; i < s->length; i++) {
        const Value& e = s->cells[i];
        switch (e.type) {
            case TYPE_CHAR: bitset_include(set, e.ch); break;
            case TYPE_STRING: include_text_below_128(set, e); break;
            case TYPE_BINARY:
                for (uint32_t k = 0; k < e.series->length; k++) bitset_include(set, e.series->bytes[k]);
                break;
            case TYPE_BITSET:
                for (uint32_t k = 0; k < BITSET_BYTES && k < e.series->length; k++)
                    set.series->bytes[k] |= e.series->bytes[k];
                break;
            case TYPE_WORD:
                if (i + 2 < s->length && is_word_named_dash(s->cells[i + 1]) &&
                    s->cells[i + 2].type == TYPE_WORD) {
                    include_word_range(set, e, s->cells[i + 2]);
                    i += 2;
                }
                break;
            default: break;  // integers, lone words, a dash without a word before it ...
        }
    }
    return set;
}

Value bitset_make(const Value& spec) {
    if (spec.type != TYPE_STRING) return bitset_from(spec);
    Value set = bitset_new();
    include_text_below_128(set, spec);
    return set;
}

Value bitset_to(const Value& spec) { return spec.type == TYPE_BITSET ? spec : bitset_from(spec); }

void n_charset(Value* result, Value* args, int count) { *result = bitset_from(args[0]); }

void n_bitset_q(Value* result, Value* args, int count) { *result = make_logic(args[0].type == TYPE_BITSET); }
