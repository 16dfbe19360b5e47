// The scanner: source text to values, one value at a time, through a cursor into a
// zero-terminated byte string. It never raises an error.
#pragma once

#include "core/value.h"

// Skips whitespace and comments, reads one value and advances the cursor past it. Returns
// unset at the end of the text and at a `)` or `]` (the cursor then moves past that closer).
Value scan_value(const char** cursor);
// Skips whitespace (space, tab, CR, LF) and `;` comments.
void scan_skip_space(const char** cursor);
// Reads one possibly escaped character.
uint8_t scan_read_char(const char** cursor);
