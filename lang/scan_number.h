// The scanner's number half (numbers, money, times, dates, tuples, pairs) and the character
// classes both scanner files share. Every routine stops at the terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value.h"

// Character classes, one bit each in a table indexed by byte.
enum : uint8_t {
    SCAN_DIGIT = 1,      // 0-9
    SCAN_LETTER = 2,     // a-z, A-Z
    SCAN_HEX = 4,        // 0-9, a-f, A-F
    SCAN_SPACE = 8,      // whitespace between values: exactly space, tab, carriage return, line feed
    SCAN_DELIMITER = 16, // ends a token: whitespace, the zero, " ( ) [ ] { } and ;
    SCAN_URL_MARK = 32,  // may make a letter token a url or an email: : and @
};

struct ScanClassTable {
    uint8_t bits[256];
};

constexpr ScanClassTable scan_make_class_table() {
    ScanClassTable t{};
    for (int c = '0'; c <= '9'; c++) t.bits[c] |= SCAN_DIGIT | SCAN_HEX;
    for (int c = 'a'; c <= 'z'; c++) t.bits[c] |= SCAN_LETTER;
    for (int c = 'A'; c <= 'Z'; c++) t.bits[c] |= SCAN_LETTER;
    for (int c = 'a'; c <= 'f'; c++) t.bits[c] |= SCAN_HEX;
    for (int c = 'A'; c <= 'F'; c++) t.bits[c] |= SCAN_HEX;
    for (const char* p = " \t\r\n"; *p; p++) t.bits[static_cast<unsigned char>(*p)] |= SCAN_SPACE | SCAN_DELIMITER;
    for (const char* p = "\"()[]{};"; *p; p++) t.bits[static_cast<unsigned char>(*p)] |= SCAN_DELIMITER;
    t.bits[0] |= SCAN_DELIMITER;
    t.bits[static_cast<unsigned char>(':')] |= SCAN_URL_MARK;
    t.bits[static_cast<unsigned char>('@')] |= SCAN_URL_MARK;
    return t;
}

inline constexpr ScanClassTable scan_classes = scan_make_class_table();

inline bool scan_is_digit(unsigned char c) { return scan_classes.bits[c] & SCAN_DIGIT; }
inline bool scan_is_letter(unsigned char c) { return scan_classes.bits[c] & SCAN_LETTER; }
inline bool scan_is_hex(unsigned char c) { return scan_classes.bits[c] & SCAN_HEX; }
inline unsigned scan_hex_value(unsigned char c) {
    return scan_is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
inline bool scan_is_space(unsigned char c) { return scan_classes.bits[c] & SCAN_SPACE; }
// Characters that end a token; the terminating zero is one of them.
inline bool scan_is_delimiter(unsigned char c) { return scan_classes.bits[c] & SCAN_DELIMITER; }

// The value of a run of decimal digits [from, to); overflow wraps modulo 2^64, as integer
// arithmetic does.
uint64_t scan_digit_run(const char* from, const char* to);

// Reads a number form at a sign, a digit or a dot followed by a digit, and advances the cursor
// past it. Returns false (cursor unchanged) when the text is not a number, so it is word-like.
bool scan_number(const char** cursor, Value* out);
// Reads money at a `$`; false (cursor unchanged) when no number follows the `$`.
bool scan_money(const char** cursor, Value* out);
