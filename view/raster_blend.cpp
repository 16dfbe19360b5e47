// Blending: the summed coverage of one operation mixed into the image in one colour.
#include <algorithm>
#include <cmath>

#include "view/raster.h"

// Rounds a mix of bytes (never negative) half away from zero.
static inline uint8_t round_byte(double v) { return static_cast<uint8_t>(std::floor(v + 0.5)); }

void coverage_blend(const CoverageBuffer& b, const RasterTarget& t, Rgb c) {
    int left, top, right, bottom;
    raster_writable_box(t, &left, &top, &right, &bottom);
    int ra = std::max(0, top - b.y0), rb = std::min(b.ch, bottom - b.y0);
    for (int r = ra; r < rb; r++) {
        int c0 = std::max(b.lo[size_t(r)], left - b.x0), c1 = std::min(b.hi[size_t(r)], right - b.x0);
        if (c0 >= c1) continue;
        const float* row = b.cov.data() + size_t(r) * size_t(b.cw);
        uint8_t* p = t.image->pixels + (size_t(b.y0 + r) * size_t(t.image->width) + size_t(b.x0 + c0)) * 4;
        for (int col = c0; col < c1; col++, p += 4) {
            float k = row[col];
            if (!(k > 0)) continue;
            double kk = std::min(k, 1.0f), rest = 1.0 - kk;
            p[0] = round_byte(rest * p[0] + kk * c.r);
            p[1] = round_byte(rest * p[1] + kk * c.g);
            p[2] = round_byte(rest * p[2] + kk * c.b);
            p[3] = round_byte(rest * p[3]);
        }
    }
}
