// Blending: the summed coverage of one operation mixed into the image in one colour.
#include <algorithm>

#include "view/raster.h"

// Walks the buffer rows and columns that lie in the writable box and mixes the colour into each
// pixel by its summed coverage, which can pass 1 where shapes overlap and then counts as full.
void coverage_blend(const CoverageBuffer& b, const RasterTarget& t, Rgb c) {
    int left, top, right, bottom;
    raster_writable_box(t, &left, &top, &right, &bottom);
    int ra = std::max(0, top - b.y0), rb = std::min(b.ch, bottom - b.y0);
    for (int r = ra; r < rb; r++) {
        // Cells outside [lo, hi) may still hold an earlier operation's sums, so they must not be
        // read; an untouched row has lo = cw and hi = 0 and is skipped.
        int c0 = std::max(b.lo[size_t(r)], left - b.x0), c1 = std::min(b.hi[size_t(r)], right - b.x0);
        if (c0 >= c1) continue;
        const float* row = b.cov.data() + size_t(r) * size_t(b.cw);
        uint8_t* p = t.image->pixels + (size_t(b.y0 + r) * size_t(t.image->width) + size_t(b.x0 + c0)) * 4;
        for (int col = c0; col < c1; col++, p += 4) {
            float k = row[col];
            // Written negated so that a NaN sum is skipped too.
            if (!(k > 0)) continue;
            if (k >= 1) {  // (1 - 1) * byte + 1 * colour is the colour itself, exactly
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 0;
                continue;
            }
            double kk = std::min(k, 1.0f), rest = 1.0 - kk;
            p[0] = raster_round_byte(rest * p[0] + kk * c.r);
            p[1] = raster_round_byte(rest * p[1] + kk * c.g);
            p[2] = raster_round_byte(rest * p[2] + kk * c.b);
            // The fourth byte is 0 for opaque, so it only shrinks: 200 under coverage 0.25 becomes
            // 150.
            p[3] = raster_round_byte(rest * p[3]);
        }
    }
}
