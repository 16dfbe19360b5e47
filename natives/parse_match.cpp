// Matching one literal of a grammar against the input: characters in strings and binaries,
// values in blocks and parens. Also the whitespace skipping between items and the direct
// search that `to` and `thru` use for plain character literals.
#include <cstring>

#include "core/intern.h"
#include "natives/bitset.h"
#include "natives/compare.h"
#include "natives/parse_engine.h"
#include "natives/search.h"

void parse_skip_space(ParseState* st) {
    if ((st->flags & PARSE_NO_SKIP) || !st->chars) return;
    const uint8_t* bytes = st->input.series->bytes + st->input.index;
    int64_t tail = parse_tail(st);
    while (st->pos < tail) {
        uint8_t c = bytes[st->pos];
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ') break;
        st->pos++;
    }
}

static bool same_char(uint8_t a, uint8_t b, bool case_sensitive) {
    return case_sensitive ? a == b : search_fold(a) == search_fold(b);
}

static bool same_bytes(const uint8_t* a, const uint8_t* b, int64_t n, bool case_sensitive) {
    if (case_sensitive) return memcmp(a, b, static_cast<size_t>(n)) == 0;
    for (int64_t i = 0; i < n; i++)
        if (search_fold(a[i]) != search_fold(b[i])) return false;
    return true;
}

// A datatype stands for one character when it is none!, integer! or char!; other datatypes
// never match characters.
static bool datatype_matches_char(TypeId id) {
    return id == TYPE_NONE || id == TYPE_INTEGER || id == TYPE_CHAR;
}

static bool match_char(ParseState* st, const Value& v) {
    const uint8_t* at = st->input.series->bytes + st->input.index + st->pos;
    int64_t left = parse_tail(st) - st->pos;
    bool case_sensitive = st->flags & PARSE_CASE;
    switch (v.type) {
        case TYPE_CHAR:
            if (!same_char(*at, v.ch, case_sensitive)) return false;
            st->pos++;
            return true;
        case TYPE_BITSET:
            if (!bitset_has(v, *at)) return false;
            st->pos++;
            return true;
        case TYPE_STRING: {
            int64_t n = series_remaining(v);
            if (n > left || !same_bytes(at, v.series->bytes + v.index, n, case_sensitive)) return false;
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
        matched = same_char(e.ch, v.ch, false);
    } else {
        matched = compare_equal(e, v, false);
    }
    if (matched) st->pos++;
    return matched;
}

bool parse_match_value(ParseState* st, const Value& v) {
    if (st->pos >= parse_tail(st)) return false;  // at the tail every literal fails, "" too
    return st->chars ? match_char(st, v) : match_element(st, v);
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
            if (bitset_has(v, bytes[p])) return p;
        return -1;
    }
    if (v.type == TYPE_CHAR && case_sensitive) {
        const void* hit = memchr(bytes + from, v.ch, static_cast<size_t>(tail - from));
        return hit ? static_cast<const uint8_t*>(hit) - bytes : -1;
    }
    if (v.type == TYPE_CHAR) {
        uint8_t want = search_fold(v.ch);
        for (int64_t p = from; p < tail; p++)
            if (search_fold(bytes[p]) == want) return p;
        return -1;
    }
    *length = series_remaining(v);
    if (*length == 0) return from;  // an empty string matches anywhere before the tail
    int64_t found = search_bytes(bytes + from, static_cast<uint32_t>(tail - from), v.series->bytes + v.index,
                                 static_cast<uint32_t>(*length), !case_sensitive, false);
    return found < 0 ? -1 : from + found;
}
