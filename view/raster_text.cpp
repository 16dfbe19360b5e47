// Bitmap text: the built-in 5 x 7 font (view/raster_font.cpp) drawn in whole pixels, every set
// glyph bit a square block of the scale's size.
#include <algorithm>
#include <cstdint>

#include "view/raster.h"

// Sets the scale x scale block at (x, y) when any of it can be written.
static void block(const RasterTarget& t, int64_t x, int64_t y, int scale, Rgb c) {
    for (int64_t i = y; i < y + scale; i++)
        for (int64_t j = x; j < x + scale; j++)
            if (i >= INT32_MIN && i <= INT32_MAX && j >= INT32_MIN && j <= INT32_MAX)
                raster_set_pixel(t, static_cast<int>(j), static_cast<int>(i), c);
}

void raster_bitmap_text(const RasterTarget& t, int x, int y, const char* text, size_t n, int scale, Rgb c) {
    scale = std::clamp(scale, 1, 8);
    int left, top, right, bottom;
    raster_writable_box(t, &left, &top, &right, &bottom);
    // The pen in 64 bits: a long text advances it past any 32-bit coordinate.
    int64_t px = x, py = y;
    for (size_t i = 0; i < n; i++) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n') {
            px = x;
            py += 9 * scale;
            continue;
        }
        const uint8_t* glyph = ch >= 32 && ch <= 126 ? raster_glyph(ch) : nullptr;
        bool visible = px + 8 * scale > left && px < right && py + 8 * scale > top && py < bottom;
        if (glyph && visible)
            for (int row = 0; row < 8; row++)
                for (int col = 0; col < 8; col++)
                    if (glyph[row] & (0x80 >> col)) block(t, px + col * scale, py + row * scale, scale, c);
        px += 6 * scale;
    }
}
