// The built-in bitmap font: one 8 x 8 cell per character 32..127, rows from the top, bit 7 the
// leftmost pixel; the glyphs use the five leftmost columns and the first seven rows.
#include "view/raster.h"

static const uint8_t glyphs[96][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                // space
    {32, 32, 32, 32, 32, 0, 32, 0},          // !
};

const uint8_t* raster_glyph(unsigned char ch) {
    if (ch < 32 || ch > 127) return nullptr;
    return glyphs[ch - 32];
}
