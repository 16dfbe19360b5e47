// Splitting mode of parse: a text or binary cut at every occurrence of a delimiter, exactly
// (letter case always matters). Empty pieces are kept, so n delimiters always give n + 1
// pieces, and every piece is a new string, also when the input is a binary.
#include <cstring>

#include "natives/parse_engine.h"

static Value piece(const uint8_t* bytes, uint32_t from, uint32_t to) {
    return make_string_n(TYPE_STRING, reinterpret_cast<const char*>(bytes + from), to - from);
}

Value parse_split(const Value& input, const Value& delimiter) {
    uint8_t single = delimiter.ch;
    const uint8_t* delim = &single;
    uint32_t delim_len = 1;
    if (delimiter.type != TYPE_CHAR) {
        delim = delimiter.series->bytes + delimiter.index;
        delim_len = series_remaining(delimiter);
    }
    Value out = make_block();
    if (delim_len == 0) {
        // Nothing to cut at: the block holds the input itself, not a copy.
        series_append_value(out.series, input);
        return out;
    }
    const uint8_t* bytes = input.series->bytes + input.index;
    uint32_t n = series_remaining(input);
    uint32_t start = 0;
    while (n - start >= delim_len) {
        const void* hit = memmem(bytes + start, n - start, delim, delim_len);
        if (!hit) break;
        uint32_t at = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - bytes);
        series_append_value(out.series, piece(bytes, start, at));
        start = at + delim_len;
    }
    series_append_value(out.series, piece(bytes, start, n));
    return out;
}
