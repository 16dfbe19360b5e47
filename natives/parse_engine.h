// The state of one parse call and the operations its units share: matching one literal,
// skipping whitespace, searching for a literal, and splitting mode. Nothing here is global:
// every call owns its state, so a paren inside a grammar may call parse again.
#pragma once

#include <cstdint>

#include "core/series.h"
#include "core/value.h"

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

struct ParseState {
    Value input;         // string, binary, block, or a paren entered through into; kept whole
    bool chars;          // character matching (string, binary) rather than value matching
    int64_t pos;         // input position: offset from input.index
    int flags;           // ParseFlags
    int depth;           // rule items being run inside one another; bounded by LIMIT_PARSE_DEPTH
    uint64_t effects;    // parens run and words set so far: tells a repetition that changed
                         //   nothing from one that may behave differently next time
    const RulesFrame* frames;  // the innermost rule block being matched
};

// Elements from the input's index to the end of its series as it is now. Parens may shrink or
// grow the input while it is parsed, so this is read afresh wherever it matters.
inline int64_t parse_tail(const ParseState* st) {
    int64_t t = static_cast<int64_t>(st->input.series->length) - st->input.index;
    return t < 0 ? 0 : t;
}

// Advances over tab, line feed, carriage return and space in string and binary input, unless
// whitespace skipping is off. It runs before every rule item, so the test whether there is
// anything to skip is made inline.
void parse_skip_space_text(ParseState* st);
inline void parse_skip_space(ParseState* st) {
    if (st->chars && !(st->flags & PARSE_NO_SKIP)) parse_skip_space_text(st);
}

// Matches one literal against the input at its position and advances past what matched.
bool parse_match_value(ParseState* st, const Value& v);

// some, any and opt over one literal: matches it again and again from the input position
// (once at most when `once`), each time after skipping whitespace, and returns how many times
// it matched. The position ends after the last match, or stays where it was when none did.
// Nothing runs between repetitions that could change the literal or the input, so text is
// matched in one loop rather than one literal match at a time.
int64_t parse_match_repeated(ParseState* st, const Value& v, bool once);

// The first position at or after `from` where the literal matches in string or binary input,
// searched without running the rule engine; *length gets the characters it covers. Returns -1
// when there is none. Only chars, strings and bitsets are searched this way: for anything else
// the answer is -2 and the caller runs the item at every position.
int64_t parse_find_literal(const ParseState* st, const Value& v, int64_t from, int64_t* length);

// Splitting mode: the text or binary cut at every occurrence of a string, binary or char
// delimiter, as a new block of new strings.
Value parse_split(const Value& input, const Value& delimiter);
