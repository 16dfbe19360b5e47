// The aliased primitives of the raster engine: whole pixels written opaque, rectangles, gradient
// rows, thick one-step lines, scanline-filled polygons and the copy of an image.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "view/raster.h"

Rgb rgb_of(const Value& v) {
    if (v.type != TYPE_TUPLE) return Rgb{0, 0, 0};
    return Rgb{v.tuple_len > 0 ? v.tuple[0] : uint8_t(0), v.tuple_len > 1 ? v.tuple[1] : uint8_t(0),
               v.tuple_len > 2 ? v.tuple[2] : uint8_t(0)};
}

void raster_writable_box(const RasterTarget& t, int* left, int* top, int* right, int* bottom) {
    *left = 0;
    *top = 0;
    *right = t.image->width;
    *bottom = t.image->height;
    if (!t.clip.on) return;
    // The clip's inclusive ends become exclusive ones in 64 bits, so an end at the largest
    // integer cannot wrap.
    *left = std::max(*left, t.clip.x1);
    *top = std::max(*top, t.clip.y1);
    *right = static_cast<int>(std::min<int64_t>(*right, int64_t(t.clip.x2) + 1));
    *bottom = static_cast<int>(std::min<int64_t>(*bottom, int64_t(t.clip.y2) + 1));
}

static inline void put(uint8_t* p, Rgb c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 0;
}

static inline uint8_t* pixel_at(Image* image, int x, int y) {
    return image->pixels + (static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)) * 4;
}

void raster_set_pixel(const RasterTarget& t, int x, int y, Rgb c) {
    if (raster_writable(t, x, y)) put(pixel_at(t.image, x, y), c);
}

// Fills x0 <= x < x1, y0 <= y < y1 in 64-bit bounds, cut to the writable box.
static void fill_box(const RasterTarget& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Rgb c) {
    int left, top, right, bottom;
    raster_writable_box(t, &left, &top, &right, &bottom);
    if (left >= right || top >= bottom) return;
    int xa = static_cast<int>(std::clamp<int64_t>(x0, left, right)), xb = static_cast<int>(std::clamp<int64_t>(x1, left, right));
    int ya = static_cast<int>(std::clamp<int64_t>(y0, top, bottom)), yb = static_cast<int>(std::clamp<int64_t>(y1, top, bottom));
    if (xa >= xb) return;
    for (int y = ya; y < yb; y++) {
        uint8_t* p = pixel_at(t.image, xa, y);
        for (int x = xa; x < xb; x++, p += 4) put(p, c);
    }
}

void raster_fill_rect(const RasterTarget& t, int x0, int y0, int x1, int y1, Rgb c) {
    fill_box(t, x0, y0, x1, y1, c);
}

void raster_vertical_gradient(const RasterTarget& t, Rgb c1, Rgb c2) {
    int h = t.image->height;
    for (int y = 0; y < h; y++) {
        int tt = h > 1 ? static_cast<int>(int64_t(y) * 255 / (h - 1)) : 0;
        auto mix = [tt](int a, int b) { return static_cast<uint8_t>(a * (255 - tt) / 255 + b * tt / 255); };
        fill_box(t, 0, y, t.image->width, y + 1, Rgb{mix(c1.r, c2.r), mix(c1.g, c2.g), mix(c1.b, c2.b)});
    }
}

// Cuts the segment (x0, y0)-(x1, y1) to the box [l, r] x [t, b] (parametric clipping in double
// precision) and rounds the new ends; false when nothing of it lies in the box.
static bool cut_segment(int64_t* x0, int64_t* y0, int64_t* x1, int64_t* y1, double l, double t, double r,
                        double b) {
    double ax = double(*x0), ay = double(*y0), dx = double(*x1) - ax, dy = double(*y1) - ay;
    double lo = 0, hi = 1;
    auto edge = [&](double p, double q) {  // the part with p * s <= q stays
        if (p == 0) return q >= 0;
        double s = q / p;
        if (p < 0) lo = std::max(lo, s);
        else hi = std::min(hi, s);
        return lo <= hi;
    };
    if (!edge(-dx, ax - l) || !edge(dx, r - ax) || !edge(-dy, ay - t) || !edge(dy, b - ay)) return false;
    *x0 = static_cast<int64_t>(std::llround(ax + lo * dx));
    *y0 = static_cast<int64_t>(std::llround(ay + lo * dy));
    *x1 = static_cast<int64_t>(std::llround(ax + hi * dx));
    *y1 = static_cast<int64_t>(std::llround(ay + hi * dy));
    return true;
}

// Widest half-width a thick line keeps (a line two million pixels wide): the walk below takes a
// number of steps in proportion to it.
static const int64_t THICK_HALF_LIMIT = int64_t(1) << 20;

void raster_thick_line(const RasterTarget& t, int x0, int y0, int x1, int y1, Rgb c, int width) {
    int64_t half = std::min<int64_t>(std::max(1, width) / 2, THICK_HALF_LIMIT);
    int left, top, right, bottom;
    raster_writable_box(t, &left, &top, &right, &bottom);
    if (left >= right || top >= bottom) return;
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    // A line far longer than the box could reach is first cut to a generous box around it, so
    // the walk takes a bounded number of steps; lines of ordinary length are walked whole.
    int64_t reach = half + 2 + 2 * (int64_t(right - left) + (bottom - top));
    if (std::max(std::llabs(bx - ax), std::llabs(by - ay)) > 4 * reach) {
        if (!cut_segment(&ax, &ay, &bx, &by, double(left - reach), double(top - reach), double(right + reach),
                         double(bottom + reach)))
            return;
    }
    int64_t dx = std::llabs(bx - ax), dy = std::llabs(by - ay);
    int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int64_t err = dx - dy;
    int64_t x = ax, y = ay;
    // The squares of consecutive steps overlap: after the first square only the strip a step
    // uncovers is written (the leading column for a step in x, the leading row for one in y).
    fill_box(t, x - half, y - half, x + half + 1, y + half + 1, c);
    while (x != bx || y != by) {
        int64_t e2 = 2 * err;
        bool step_x = e2 > -dy, step_y = e2 < dx;
        if (step_x) {
            err -= dy;
            x += sx;
        }
        if (step_y) {
            err += dx;
            y += sy;
        }
        // (a strip outside the box is passed over without a call: long walks are mostly that)
        if (step_x) {
            int64_t col = x + sx * half;
            if (col >= left && col < right && y + half >= top && y - half < bottom)
                fill_box(t, col, y - half, col + 1, y + half + 1, c);
        }
        if (step_y) {
            int64_t row = y + sy * half;
            if (row >= top && row < bottom && x + half >= left && x - half < right)
                fill_box(t, x - half, row, x + half + 1, row + 1, c);
        }
    }
}

void raster_fill_corners(const RasterTarget& t, const int* xs, const int* ys, int n, Rgb c) {
    if (n < 1) return;
    int left, top, right, bottom;
    raster_writable_box(t, &left, &top, &right, &bottom);
    int ymin = *std::min_element(ys, ys + n), ymax = *std::max_element(ys, ys + n);
    int first = std::max(ymin, top), last = std::min(ymax, bottom - 1);
    int64_t cross[64];
    for (int m = first; m <= last; m++) {
        int k = 0;
        for (int e = 0; e < n && k < 64; e++) {
            int xa = xs[e], ya = ys[e], xb = xs[(e + 1) % n], yb = ys[(e + 1) % n];
            if (ya == yb) continue;
            int lo = std::min(ya, yb), hi = std::max(ya, yb);
            if (m < lo || m >= hi) continue;
            double x = xa + double(m - ya) / double(yb - ya) * double(xb - xa);
            cross[k++] = round_half_away(x);
        }
        std::sort(cross, cross + k);
        for (int i = 0; i + 1 < k; i += 2) fill_box(t, cross[i], m, cross[i + 1] + 1, m + 1, c);
    }
}

// Nearest-neighbour source column or row for destination offset j of a span of n.
static inline int64_t nearest(int64_t j, int64_t source_n, int64_t n) { return j * source_n / n; }

void raster_copy_image(const RasterTarget& t, const Image* source, int x, int y, int w, int h) {
    if (!source || !source->pixels || w < 1 || h < 1) return;
    int left, top, right, bottom;
    raster_writable_box(t, &left, &top, &right, &bottom);
    int64_t ja = std::max<int64_t>(0, int64_t(left) - x), jb = std::min<int64_t>(w, int64_t(right) - x);
    int64_t ia = std::max<int64_t>(0, int64_t(top) - y), ib = std::min<int64_t>(h, int64_t(bottom) - y);
    if (ja >= jb) return;
    for (int64_t i = ia; i < ib; i++) {
        int64_t sy = nearest(i, source->height, h);
        uint8_t* p = pixel_at(t.image, static_cast<int>(x + ja), static_cast<int>(y + i));
        for (int64_t j = ja; j < jb; j++, p += 4) {
            const uint8_t* s = source->pixels + (sy * source->width + nearest(j, source->width, w)) * 4;
            put(p, Rgb{s[0], s[1], s[2]});
        }
    }
}

void raster_blend_image(Image* target, const Image* source, int x, int y, int w, int h) {
    if (!target || !target->pixels || !source || !source->pixels || w < 1 || h < 1) return;
    int64_t ja = std::max<int64_t>(0, -int64_t(x)), jb = std::min<int64_t>(w, int64_t(target->width) - x);
    int64_t ia = std::max<int64_t>(0, -int64_t(y)), ib = std::min<int64_t>(h, int64_t(target->height) - y);
    if (ja >= jb) return;
    for (int64_t i = ia; i < ib; i++) {
        int64_t sy = nearest(i, source->height, h);
        uint8_t* p = pixel_at(target, static_cast<int>(x + ja), static_cast<int>(y + i));
        for (int64_t j = ja; j < jb; j++, p += 4) {
            const uint8_t* s = source->pixels + (sy * source->width + nearest(j, source->width, w)) * 4;
            if (s[3] == 255) continue;  // a = 0: nothing
            if (s[3] == 0) {  // a = 1: 1 * source + 0 * target is the source itself, exactly
                std::copy(s, s + 4, p);
                continue;
            }
            double a = 1.0 - s[3] / 255.0;
            for (int k = 0; k < 4; k++) p[k] = raster_round_byte(a * s[k] + (1 - a) * p[k]);
        }
    }
}

void raster_emboss(Image* image) {
    if (!image || !image->pixels) return;
    int w = image->width, h = image->height;
    std::vector<uint8_t> copy(image->pixels, image->pixels + size_t(w) * size_t(h) * 4);
    auto at = [&](int x, int y, int k) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return int(copy[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)]);
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = pixel_at(image, x, y);
            for (int k = 0; k < 3; k++) {
                int v = -at(x - 1, y - 1, k) - at(x, y - 1, k) - at(x - 1, y, k) + at(x + 1, y, k) + at(x, y + 1, k) +
                        at(x + 1, y + 1, k) + 127;
                p[k] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
}
