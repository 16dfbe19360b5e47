// The search engine behind find and select, and the byte searches it is built on.
#pragma once

#include <cstdint>

#include "core/value.h"

// One search: the cells of find, read once.
struct FindRequest {
    Value series;       // where to search
    Value value;        // what to look for
    bool part;          // /part given: range limits the search
    Value range;
    bool case_sensitive;// /case
    bool any;           // /any: wildcards * and ?
    bool with;          // /with: wildcards from wild's text
    Value wild;
    bool match;         // only a match at the position, result after it
    bool tail;          // result after the match
    bool last;          // the last match instead of the first
    bool reverse;       // search backwards from the position
};

// The series at the match (or after it), or none.
Value search_find(const FindRequest& req);

// ---- text search, over bytes from the head of a Series ----------------------------------

// Finds pattern in text[0, limit): the first match, or the last with last. Returns the
// offset, or -1; an empty pattern is found at 0. Linear in limit + n whatever the input.
int64_t search_bytes(const uint8_t* text, uint32_t limit, const uint8_t* pattern, uint32_t n, bool fold,
                     bool last);

// Wildcard search in text[0, limit) from candidate offsets 0 .. limit: returns the start
// offset and sets *length to the characters matched, or returns -1.
struct Wildcards {
    uint8_t run;   // stands for any run of characters, the empty run included
    int one;       // stands for any one character, or -1 when there is none
};
int64_t search_wildcards(const uint8_t* text, uint32_t limit, const uint8_t* pattern, uint32_t n, Wildcards w,
                         bool fold, bool only_first_offset, bool last, uint32_t* length);

// natives
void n_find(Value* result, Value* args, int count);
void n_select(Value* result, Value* args, int count);
void n_unique(Value* result, Value* args, int count);
void n_replace(Value* result, Value* args, int count);
