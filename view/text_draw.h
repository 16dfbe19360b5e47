// Text onto pixel buffers in a face's font (Pango and Cairo, view/text_cairo.cpp). It lives in
// the GTK module beside the GTK backend, opened on first use, so painting text needs no display
// and start-up never loads the text libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "view/window_system.h"

struct TextOps {
    // Width in pixels of n bytes of text (Latin-1) in the font.
    int (*width)(const FontSpec& font, const char* text, size_t n);
    // Character height (ascent plus descent) and the extra leading between lines, in pixels.
    void (*metrics)(const FontSpec& font, int* height, int* leading);
    // Draws n bytes of text with its top-left corner at (x, y) in colour (r, g, b), blended onto
    // the opaque target, only inside the clip rectangle [x0, x1) x [y0, y1).
    void (*draw)(Image* target, int x0, int y0, int x1, int y1, const FontSpec& font, const char* text, size_t n,
                 int x, int y, uint8_t r, uint8_t g, uint8_t b);
};

// The text routines, or null when the module cannot be opened (text is then not painted).
const TextOps* text_ops();

// In the GTK module.
extern "C" const TextOps* zavik_text_ops();

// The module's conversions between the language's Latin-1 texts and the UTF-8 that Pango and
// GTK take (characters beyond Latin-1 become '?').
std::string text_utf8_of(const char* latin1, size_t n);
std::string text_latin1_of(const char* utf8);
