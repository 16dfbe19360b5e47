// The one letter-case rule of text: only the ASCII letters have cases. Comparison, search,
// sorting, hashing and the case natives all fold with it, so they agree on every byte (the
// C library's tolower would too, but only while the locale stays "C", and at a call a byte).
#pragma once

#include <cstdint>

inline uint8_t ascii_lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }
inline uint8_t ascii_upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
