// The state of one parse call and the operations its units share: matching one literal,
// skipping whitespace, searching for a literal, and splitting mode. Nothing here is global:
// every call owns its state, so a paren inside a grammar may call parse again.
#pragma once

#include <cstdint>

#include "core/series.h"
#include "core/value.h"
#include "natives/bitset.h"

enum ParseFlags {
    PARSE_CASE = 1,      // string and char literals compare case-sensitively
    PARSE_NO_SKIP = 2,   // no whitespace skipping (/all)
};

// A rule block being matched: the frames of one parse form a chain on the machine stack.
struct RulesFrame {
    const Series* rules;      // the rule block
    const Series* input;      // the input it was entered on: series, index and position
    uint32_t input_index;
    int64_t pos;
    uint64_t effects;         // ParseState::effects when it was entered
    const RulesFrame* outer;  // the frame this one runs inside, or null
};

// Where the last run of some or any over a bitset or char literal stopped: the rule block and
// cell of the literal, and the input position and effects count at the stop. Such a literal
// consumes one element per match, so the run stopped because it failed there; until an effect
// or a change of input, the same literal cell tried there fails again. A repeated block whose
// first alternative is the run it has just ended (any [some digits | ...]) learns so without
// reading its rule cells. rules is null when no run is remembered.
struct RunStop {
    const Series* rules;
    uint32_t item;
    int64_t pos;
    uint64_t effects;
};

struct ParseState {
    Value input;         // string, binary, block, or a paren entered through into; kept whole
    bool chars;          // character matching (string, binary) rather than value matching
    bool skip_space;     // chars without /all: whitespace is skipped before rule items; set
                         //   wherever chars is
    int64_t pos;         // input position: offset from input.index
    int flags;           // ParseFlags
    int depth;           // rule items being run inside one another; bounded by LIMIT_PARSE_DEPTH
    uint64_t effects;    // parens run and words set so far: tells a repetition that changed
                         //   nothing from one that may behave differently next time
    const RulesFrame* frames;  // the innermost rule block being matched
    RunStop run_stop;    // the last run of a one-element literal; cleared when input changes
};

// Elements from the input's index to the end of its series as it is now. Parens may shrink or
// grow the input while it is parsed, so this is read afresh wherever it matters.
inline int64_t parse_tail(const ParseState* st) {
    int64_t t = static_cast<int64_t>(st->input.series->length) - st->input.index;
    return t < 0 ? 0 : t;
}

// Whether the input position is before the tail: parse_tail(st) > st->pos, as positions are
// never negative, without the clamp of an index past the end.
inline bool parse_before_tail(const ParseState* st) {
    return st->input.index + st->pos < static_cast<int64_t>(st->input.series->length);
}

// The byte at the input position of text or binary input, which is before the tail.
inline uint8_t parse_byte_here(const ParseState* st) {
    return st->input.series->bytes[st->input.index + st->pos];
}

// Advances over tab, line feed, carriage return and space in string and binary input, unless
// whitespace skipping is off. It runs before every rule item, so the test whether there is
// anything to skip is made inline.
void parse_skip_space_text(ParseState* st);
inline void parse_skip_space(ParseState* st) {
    if (st->skip_space) parse_skip_space_text(st);
}

// Letter folding as ascii_lower does it, as a table the matching loops read inline. ascii_lower
// depends on nothing else, so the table is filled before the program starts.
struct ParseFoldTable {
    uint8_t folded[256];
};
extern const ParseFoldTable parse_fold_table;

inline bool parse_same_char(uint8_t a, uint8_t b, bool case_sensitive) {
    return case_sensitive ? a == b : parse_fold_table.folded[a] == parse_fold_table.folded[b];
}

// Bit c (0 or 1) of a set of 256 bits.
inline int parse_bit_of(const uint8_t* bits, uint8_t c) { return (bits[c >> 3] >> (c & 7)) & 1; }

// Whether byte c is a member of a bitset, as bitset_has answers it: codes past the end of a
// short bitset series are not members.
inline bool parse_bitset_has(const Series* set, uint8_t c) {
    return (c >> 3) < set->length && parse_bit_of(set->bytes, c);
}

// parse_match_value for every literal and input but a char, a one-character string or a
// bitset against text.
bool parse_match_other_value(ParseState* st, const Value& v);

// Matches one literal against the input at its position and advances past what matched. A char,
// a one-character string or a bitset against text, the commonest literals of a grammar, are
// matched right here.
inline bool parse_match_value(ParseState* st, const Value& v) {
    if (!st->chars) return parse_match_other_value(st, v);
    if (!parse_before_tail(st)) return false;  // at the tail every literal fails, "" too
    bool matched;
    switch (v.type) {
        case TYPE_CHAR: matched = parse_same_char(parse_byte_here(st), v.ch, st->flags & PARSE_CASE); break;
        case TYPE_STRING:
            if (v.index + 1 != v.series->length) return parse_match_other_value(st, v);
            matched = parse_same_char(parse_byte_here(st), v.series->bytes[v.index], st->flags & PARSE_CASE);
            break;
        case TYPE_BITSET: matched = parse_bitset_has(v.series, parse_byte_here(st)); break;
        default: return parse_match_other_value(st, v);
    }
    st->pos += matched;
    return matched;
}

// parse_match_repeated for every literal and input but a full bitset over text with whitespace
// skipping off.
int64_t parse_match_other_repeated(ParseState* st, const Value& v, bool once);

// A run of characters from the input position on, each one for which matches(at) holds, one
// at most when `once`: moves the position past the run and returns its length. Whitespace is
// not skipped (/all).
template <typename Matches>
inline int64_t parse_run_of_chars(ParseState* st, bool once, Matches matches) {
    const uint8_t* bytes = st->input.series->bytes + st->input.index;
    int64_t tail = parse_tail(st);
    int64_t start = st->pos;
    int64_t limit = once && tail > start ? start + 1 : tail;
    int64_t pos = start;
    while (pos < limit && matches(bytes + pos)) pos++;
    st->pos = pos;
    return pos - start;
}

// some, any and opt over one literal: matches it again and again from the input position
// (once at most when `once`), each time after skipping whitespace, and returns how many times
// it matched. The position ends after the last match, or stays where it was when none did.
// Nothing runs between repetitions that could change the literal or the input, so text is
// matched in one loop rather than one literal match at a time. The commonest such run, a
// bitset over text with /all, is read right here. Its first character is tested before the
// loop is set up: most runs tried by the alternatives of a grammar end before they start.
inline int64_t parse_match_repeated(ParseState* st, const Value& v, bool once) {
    if (!st->chars || !(st->flags & PARSE_NO_SKIP) || v.type != TYPE_BITSET || v.series->length < BITSET_BYTES)
        return parse_match_other_repeated(st, v, once);
    const uint8_t* bits = v.series->bytes;
    if (!parse_before_tail(st) || !parse_bit_of(bits, parse_byte_here(st))) return 0;
    if (once) {
        st->pos++;
        return 1;
    }
    // Walked by pointer up to the end of the input's series: the fewer registers the loop
    // holds, the better it fits the engine's loops it is written out in.
    const Series* input = st->input.series;
    const uint8_t* start = input->bytes + st->input.index + st->pos;
    const uint8_t* end = input->bytes + input->length;
    const uint8_t* at = start + 1;
    while (at < end && parse_bit_of(bits, *at)) at++;
    st->pos += at - start;
    return at - start;
}

// The first position at or after `from` where the literal matches in string or binary input,
// searched without running the rule engine; *length gets the characters it covers. Returns -1
// when there is none. Only chars, strings and bitsets are searched this way: for anything else
// the answer is -2 and the caller runs the item at every position.
int64_t parse_find_literal(const ParseState* st, const Value& v, int64_t from, int64_t* length);

// Splitting mode: the text or binary cut at every occurrence of a string, binary or char
// delimiter, as a new block of new strings.
Value parse_split(const Value& input, const Value& delimiter);
