// The scanner: source text to values, one value at a time, through a cursor into a
// zero-terminated byte string. It never raises an error.
#pragma once

#include "core/value.h"

// Skips whitespace and comments, reads one value and advances the cursor past it. Returns
// unset at the end of the text and at a `)` or `]` (the cursor then moves past that closer).
Value scan_value(const char** cursor);
// Reads values from the start of a text as scan_value does until it gives unset (the end of
// the text or a stray closer), into a new block. Its capacity is the number of values when
// `initial` is 0, else what appending them one by one to a block of that capacity gives.
Value scan_all(const char* text, uint32_t initial);
// Skips whitespace (space, tab, CR, LF) and `;` comments.
void scan_skip_space(const char** cursor);
// Reads one possibly escaped character.
uint8_t scan_read_char(const char** cursor);
