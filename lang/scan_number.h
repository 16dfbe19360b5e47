// The scanner's number half (numbers, money, times, dates, tuples, pairs) and the character
// classes both scanner files share. Every routine stops at the terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value.h"

inline bool scan_is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool scan_is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool scan_is_hex(unsigned char c) {
    return scan_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline unsigned scan_hex_value(unsigned char c) {
    return scan_is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
// Whitespace between values: exactly space, tab, carriage return and line feed.
inline bool scan_is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Characters that end a token; the terminating zero is one of them.
inline bool scan_is_delimiter(unsigned char c) {
    switch (c) {
        case 0: case ' ': case '\t': case '\r': case '\n': case '"':
        case '(': case ')': case '[': case ']': case '{': case '}': case ';':
            return true;
        default:
            return false;
    }
}

// The value of a run of decimal digits [from, to); overflow wraps modulo 2^64, as integer
// arithmetic does.
uint64_t scan_digit_run(const char* from, const char* to);

// Reads a number form at a sign, a digit or a dot followed by a digit, and advances the cursor
// past it. Returns false (cursor unchanged) when the text is not a number, so it is word-like.
bool scan_number(const char** cursor, Value* out);
// Reads money at a `$`; false (cursor unchanged) when no number follows the `$`.
bool scan_money(const char** cursor, Value* out);
