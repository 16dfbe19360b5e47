// Matching one literal of a grammar against the input: characters in strings and binaries,
// values in blocks and parens, once or repeated. Also the whitespace skipping between items
// and the direct search that `to` and `thru` use for plain character literals.
#include <cstring>

#include "core/ascii.h"
#include "core/intern.h"
#include "natives/bitset.h"
#include "natives/compare.h"
#include "natives/parse_engine.h"
#include "natives/search.h"

static bool is_skipped_space(uint8_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

void parse_skip_space_text(ParseState* st) {
    const uint8_t* bytes = st->input.series->bytes + st->input.index;
    int64_t tail = parse_tail(st);
    while (st->pos < tail && is_skipped_space(bytes[st->pos])) st->pos++;
}

static ParseFoldTable make_fold_table() {
    ParseFoldTable t{};
    for (int c = 0; c < 256; c++) t.folded[c] = ascii_lower(static_cast<uint8_t>(c));
    return t;
}

const ParseFoldTable parse_fold_table = make_fold_table();

static bool same_bytes(const uint8_t* a, const uint8_t* b, int64_t n, bool case_sensitive) {
    if (case_sensitive) return memcmp(a, b, static_cast<size_t>(n)) == 0;
    for (int64_t i = 0; i < n; i++)
        if (parse_fold_table.folded[a[i]] != parse_fold_table.folded[b[i]]) return false;
    return true;
}

// A datatype stands for one character when it is none!, integer! or char!; other datatypes
// never match characters.
static bool datatype_matches_char(TypeId id) {
    return id == TYPE_NONE || id == TYPE_INTEGER || id == TYPE_CHAR;
}

// A string or datatype literal against text, `left` (at least 1) characters before the tail.
// The first character is compared before anything else: most literals tried in the
// alternatives of a grammar fail on it.
static bool match_char(ParseState* st, const Value& v, int64_t left) {
    const uint8_t* at = st->input.series->bytes + st->input.index + st->pos;
    bool case_sensitive = st->flags & PARSE_CASE;
    switch (v.type) {
        case TYPE_STRING: {
            int64_t n = series_remaining(v);
            if (n == 0) return true;
            const uint8_t* text = v.series->bytes + v.index;
            if (!parse_same_char(*at, *text, case_sensitive)) return false;
            if (n > 1 && (n > left || !same_bytes(at + 1, text + 1, n - 1, case_sensitive))) return false;
            st->pos += n;
            return true;
        }
        case TYPE_DATATYPE:
            if (!datatype_matches_char(v.datatype)) return false;
            st->pos++;
            return true;
        default: return false;  // binaries, tags, files, words ... never match characters
    }
}

static bool folded_strings_equal(const Value& a, const Value& b) {
    uint32_t n = series_remaining(a);
    return n == series_remaining(b) && same_bytes(a.series->bytes + a.index, b.series->bytes + b.index, n, false);
}

static bool match_element(ParseState* st, const Value& v) {
    Value e = st->input.series->cells[st->input.index + st->pos];
    bool matched;
    if (v.type == TYPE_DATATYPE) {
        matched = v.datatype == TYPE_NONE || v.datatype == e.type;
    } else if (is_any_word(e.type) && is_any_word(v.type)) {
        matched = same_name(e.word.sym, v.word.sym);  // letter case never matters for words
    } else if (!(st->flags & PARSE_CASE) && e.type == TYPE_STRING && v.type == TYPE_STRING) {
        matched = folded_strings_equal(e, v);
    } else if (!(st->flags & PARSE_CASE) && e.type == TYPE_CHAR && v.type == TYPE_CHAR) {
        matched = parse_same_char(e.ch, v.ch, false);
    } else {
        matched = compare_equal(e, v, false);
    }
    if (matched) st->pos++;
    return matched;
}

bool parse_match_other_value(ParseState* st, const Value& v) {
    int64_t left = parse_tail(st) - st->pos;
    if (left <= 0) return false;  // at the tail every literal fails, "" too
    return st->chars ? match_char(st, v, left) : match_element(st, v);
}

int64_t parse_find_literal(const ParseState* st, const Value& v, int64_t from, int64_t* length) {
    if (!st->chars || (v.type != TYPE_CHAR && v.type != TYPE_STRING && v.type != TYPE_BITSET)) return -2;
    int64_t tail = parse_tail(st);
    if (from >= tail) return -1;
    const uint8_t* bytes = st->input.series->bytes + st->input.index;
    bool case_sensitive = st->flags & PARSE_CASE;
    *length = 1;
    if (v.type == TYPE_BITSET) {
        for (int64_t p = from; p < tail; p++)
            if (parse_bitset_has(v.series, bytes[p])) return p;
        return -1;
    }
    if (v.type == TYPE_CHAR && case_sensitive) {
        const void* hit = memchr(bytes + from, v.ch, static_cast<size_t>(tail - from));
        return hit ? static_cast<const uint8_t*>(hit) - bytes : -1;
    }
    if (v.type == TYPE_CHAR) {
        uint8_t want = parse_fold_table.folded[v.ch];
        for (int64_t p = from; p < tail; p++)
            if (parse_fold_table.folded[bytes[p]] == want) return p;
        return -1;
    }
    *length = series_remaining(v);
    if (*length == 0) return from;  // an empty string matches anywhere before the tail
    int64_t found = search_bytes(bytes + from, static_cast<uint32_t>(tail - from), v.series->bytes + v.index,
                                 static_cast<uint32_t>(*length), !case_sensitive, false);
    return found < 0 ? -1 : from + found;
}

// ---- repeated literals ----------------------------------------------------------------------

// A repetition over text whose literal is `width` (at least 1) bytes wide, `matches(at)`
// telling whether it matches at `at`: one tight loop instead of one literal match per
// repetition. It keeps the repetition's rules: whitespace is skipped before each repetition
// unless /all, and given back when the literal then fails; the tail fails every literal.
template <typename Matches>
static int64_t repeat_in_text(ParseState* st, int64_t width, bool once, Matches matches) {
    if ((st->flags & PARSE_NO_SKIP) && width == 1) return parse_run_of_chars(st, once, matches);
    const uint8_t* bytes = st->input.series->bytes + st->input.index;
    int64_t tail = parse_tail(st);
    int64_t pos = st->pos;
    int64_t count = 0;
    if (st->flags & PARSE_NO_SKIP) {
        while (tail - pos >= width && matches(bytes + pos)) {
            pos += width;
            count++;
            if (once) break;
        }
    } else {
        for (;;) {
            int64_t at = pos;
            while (at < tail && is_skipped_space(bytes[at])) at++;
            if (tail - at < width || !matches(bytes + at)) break;
            pos = at + width;
            count++;
            if (once) break;
        }
    }
    st->pos = pos;
    return count;
}

// The same repetition for any literal and input, one parse_match_value per repetition. A
// repetition that consumed nothing (an empty string) ends it, as it would repeat forever.
static int64_t repeat_each(ParseState* st, const Value& v, bool once) {
    int64_t count = 0;
    int64_t last = st->pos;
    for (;;) {
        parse_skip_space(st);
        if (!parse_match_value(st, v)) {
            st->pos = last;
            return count;
        }
        count++;
        if (once || st->pos == last) return count;
        last = st->pos;
    }
}

int64_t parse_match_other_repeated(ParseState* st, const Value& v, bool once) {
    if (!st->chars) return repeat_each(st, v, once);
    bool case_sensitive = st->flags & PARSE_CASE;
    switch (v.type) {
        case TYPE_BITSET: {
            // A bitset series shorter than the 256 bits leaves the codes past its end out, as
            // parse_bitset_has does: it is read through a zero-padded copy.
            const uint8_t* bits = v.series->bytes;
            uint8_t padded[BITSET_BYTES];
            if (v.series->length < BITSET_BYTES) {
                memset(padded, 0, BITSET_BYTES);
                memcpy(padded, bits, v.series->length);
                bits = padded;
            }
            return repeat_in_text(st, 1, once, [bits](const uint8_t* at) { return parse_bit_of(bits, *at); });
        }
        case TYPE_CHAR: {
            uint8_t want = v.ch;
            if (case_sensitive) return repeat_in_text(st, 1, once, [want](const uint8_t* at) { return *at == want; });
            const uint8_t* folded = parse_fold_table.folded;
            uint8_t folded_want = folded[want];
            return repeat_in_text(st, 1, once,
                                  [folded, folded_want](const uint8_t* at) { return folded[*at] == folded_want; });
        }
        case TYPE_STRING: {
            int64_t n = series_remaining(v);
            if (n == 0) break;
            const uint8_t* text = v.series->bytes + v.index;
            return repeat_in_text(st, n, once, [text, n, case_sensitive](const uint8_t* at) {
                return same_bytes(at, text, n, case_sensitive);
            });
        }
        case TYPE_DATATYPE:
            if (!datatype_matches_char(v.datatype)) break;
            return repeat_in_text(st, 1, once, [](const uint8_t*) { return true; });
        default: break;
    }
    return repeat_each(st, v, once);
}
