// The built-in text metric model: character widths and line heights computed from the font size
// alone (two proportional width tables, for sizes below 20 and from 20 up, and a fixed pitch for
// monospaced font names), independent of the fonts installed. size-text, the caret natives and
// the screen painter's wrapping and alignment all measure with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value.h"

// The font parameters the metric model reads from a face.
struct TextFont {
    int64_t size = 12;       // font/size when a positive integer (at most 2^24), else 12
    bool monospaced = false; // font/name is a string containing "courier", "fixed" or "mono"
};

// The font parameters of a face object (the defaults for a non-object or a face without font).
TextFont text_font_of(const Value& face);

// The text origin of a face: para/origin (a pair, else 0x0) plus font/offset (a pair, else
// nothing added).
void text_origin_of(const Value& face, int64_t* x, int64_t* y);

// Width in pixels of one character (a byte) in the font.
int64_t text_char_width(const TextFont& f, unsigned char ch);

// Height in pixels of one line in the font (14 at the default size 12).
int64_t text_line_height(const TextFont& f);

// Width of a run of n characters as wrapping and alignment measure it: the first character at
// its full width, every further one at its width minus 2 (nothing when that is negative).
int64_t text_run_width(const TextFont& f, const char* text, size_t n);

// Sum of the full widths of n characters (caret positions and line sizes use this measure).
int64_t text_full_width(const TextFont& f, const char* text, size_t n);
