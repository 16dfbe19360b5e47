// The raster engine: writes pixels into an image's own pixel array. Two families share it:
// - aliased primitives (one pixel, thick one-step lines, scanline-filled polygons, rectangles,
//   the bitmap font, image blending), which write whole pixels;
// - the anti-aliased path, built in three separate steps: geometry turns shapes into polygons
//   (view/raster_geometry.cpp: strokes, caps, dashes), coverage scan-converts polygons into a
//   per-operation buffer of fractional pixel coverage (view/raster_coverage.cpp), and blending
//   mixes the summed coverage into the image in one colour (view/raster_blend.cpp).
// Every write checks the image bounds and, when the clip is on, the clip rectangle; nothing
// outside them is ever touched. Pixels are four bytes red, green, blue, transparency (0 opaque);
// every pixel the engine writes becomes opaque, or moves toward opaque with its coverage.
// The arithmetic is fixed (single-precision coverage, 32 sub-scanlines per row, rounding half
// away from zero), so the same calls give the same pixels on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/value.h"

// A colour of the engine: only red, green and blue; writes make pixels opaque.
struct Rgb {
    uint8_t r, g, b;
};

// The red, green and blue bytes of a tuple value (missing components 0); black for a non-tuple.
Rgb rgb_of(const Value& v);

// A point of the anti-aliased path, in pixel coordinates where pixel (x, y) covers the square
// x .. x + 1, y .. y + 1.
struct RasterPoint {
    double x, y;
};

// The clip: when `on`, only pixels with x1 <= x <= x2 and y1 <= y <= y2 (inclusive) are written.
struct RasterClip {
    bool on = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Where the engine draws: an image (with pixels) and the clip that applies to it.
struct RasterTarget {
    Image* image;
    RasterClip clip;
};

// True when (x, y) lies inside the image and, when the clip is on, inside the clip.
inline bool raster_writable(const RasterTarget& t, int x, int y) {
    if (x < 0 || y < 0 || x >= t.image->width || y >= t.image->height) return false;
    return !t.clip.on || (x >= t.clip.x1 && x <= t.clip.x2 && y >= t.clip.y1 && y <= t.clip.y2);
}

// The writable columns and rows as half-open ranges [*left, *right) x [*top, *bottom): the image
// cut by the clip. Empty ranges have right <= left or bottom <= top.
void raster_writable_box(const RasterTarget& t, int* left, int* top, int* right, int* bottom);

// Rounds a mix of bytes (never negative, at most 255.5) half away from zero: for such values
// floor(v + 0.5) is the truncation, a single conversion.
inline uint8_t raster_round_byte(double v) { return static_cast<uint8_t>(static_cast<int>(v + 0.5)); }

// ---- aliased primitives (view/raster_aliased.cpp) ------------------------------------------

// Writes one pixel opaque in colour c when it is writable.
void raster_set_pixel(const RasterTarget& t, int x, int y, Rgb c);

// Fills the rectangle x0 <= x < x1, y0 <= y < y1 (cut to the writable box) opaque in colour c.
// Face backgrounds, gradient rows and the dialect's `color` and `flood` use it.
void raster_fill_rect(const RasterTarget& t, int x0, int y0, int x1, int y1, Rgb c);

// Fills every writable pixel of row y with the vertical-gradient colour of that row:
// c1 * (255 - tt) / 255 + c2 * tt / 255 per channel (integer division), tt = y * 255 / (height - 1),
// 0 for a one-row image. The dialect's `gradient` command.
void raster_vertical_gradient(const RasterTarget& t, Rgb c1, Rgb c2);

// An aliased line from (x0, y0) to (x1, y1): the one-step error-term walk, a square of side
// 2 * half + 1 at every step, half = max(1, width) / 2 (widths 1 -> 1 pixel, 2 and 3 -> 3 pixels;
// at most 2^20).
// A line far longer than the image could show is first cut to a generous box around it (ends
// rounded there, so its pixels near the image can move by a step), which bounds the walk.
void raster_thick_line(const RasterTarget& t, int x0, int y0, int x1, int y1, Rgb c, int width);

// Scanline fill of the polygon with integer corners xs[i], ys[i] (n corners, edges between
// consecutive corners and from the last to the first): in each row m, an edge whose y range
// holds m (lower end in, upper end out) crosses at round(xa + (m - ya) / (yb - ya) * (xb - xa));
// the sorted crossings (at most 64) pair up into spans filled inclusively. The four-corner form
// is the `box` fill; face arrows use more corners.
void raster_fill_corners(const RasterTarget& t, const int* xs, const int* ys, int n, Rgb c);

// The bitmap font: an 8 x 8 cell per character 32..127, eight rows from the top, bit 7 the
// leftmost pixel; glyphs use the five leftmost columns and the first seven rows.
const uint8_t* raster_glyph(unsigned char ch);  // null for characters outside 32..127

// Draws text (n bytes) in the bitmap font with the pen starting at (x, y): a line feed moves
// the pen to (x, pen y + 9 * scale); characters 32..126 set a scale x scale block per glyph bit;
// every byte other than a line feed advances the pen by 6 * scale. The scale is clamped to 1..8.
void raster_bitmap_text(const RasterTarget& t, int x, int y, const char* text, size_t n, int scale,
                        Rgb c);

// Copies `source` scaled to w x h (nearest neighbour: source pixel (j * sw / w, i * sh / h))
// onto the target at (x, y), mixing by the source's opacity a = 1 - transparency / 255: nothing
// where a <= 0, else every byte becomes round(a * source + (1 - a) * target). Only the target's
// bounds apply, not its clip (callers that need the clip pass a target with the clip off and
// cut w and h themselves).
void raster_blend_image(Image* target, const Image* source, int x, int y, int w, int h);

// Copies `source` scaled to w x h (nearest neighbour, as above) onto the target at (x, y), every
// written pixel opaque, the source's transparency ignored; bounds and clip apply. The dialect's
// `image` command.
void raster_copy_image(const RasterTarget& t, const Image* source, int x, int y, int w, int h);

// Embosses the image in place: a 3 x 3 convolution of red, green and blue with the kernel
// [-1 -1 0; -1 0 1; 0 1 1] plus 127, clamped to 0..255, read from a copy of the unfiltered
// pixels with coordinates clamped to the edges; transparency unchanged.
void raster_emboss(Image* image);

// ---- coverage (view/raster_coverage.cpp) ---------------------------------------------------

// Fractional coverage of one anti-aliased operation, over a box of the image: cw x ch
// single-precision values for the pixels x0 .. x0 + cw - 1, y0 .. y0 + ch - 1, all zero when
// made. Coverage outside the box is dropped; what several polygons add sums up and is clamped
// to 1 when blended. Each row remembers the columns it touched ([lo, hi), empty when lo >= hi),
// so that only those are cleared and blended: a long thin shape over a large box stays cheap.
struct CoverageBuffer {
    int x0 = 0, y0 = 0, cw = 1, ch = 1;
    std::vector<float> cov;                  // cw * ch values, row by row
    std::vector<int> lo, hi;                 // per row: touched columns, relative to x0
};

// Sets the buffer to the box of (min_x, min_y) .. (max_x, max_y) widened by `margin`: columns
// max(0, floor(min_x - margin)) .. min(width, ceil(max_x + margin)) (and rows likewise), cut to
// the clip when it is on, at least 1 x 1. Reuses the buffer's storage.
void coverage_reset(CoverageBuffer* b, const RasterTarget& t, double min_x, double min_y,
                    double max_x, double max_y, double margin);

// Adds the coverage of the closed polygon pts[0..n-1] under the non-zero rule: 32 sub-scanlines
// per pixel row at y = i + (j + 0.5) / 32, crossings sorted by x (equal x in the order found),
// each span [a, b) adding (min(b, m + 1) - max(a, m)) / 32 to every column m it reaches.
void coverage_polygon(CoverageBuffer* b, const RasterPoint* pts, int n);

// Adds the coverage of the 48-gon (cx + r cos(2 pi k / 48), cy + r sin(2 pi k / 48)), k = 0..47.
void coverage_circle(CoverageBuffer* b, RasterPoint centre, double r);

// ---- geometry (view/raster_geometry.cpp) ---------------------------------------------------

enum LineCap { CAP_BUTT = 0, CAP_SQUARE = 1, CAP_ROUND = 2 };

// Adds the coverage of one stroked segment from p0 to p1 of width w with cap `cap`: nothing
// below width 0.01; a segment shorter than 1e-9 is a circle of radius w / 2 (round cap) or the
// square p0 +- w / 2; otherwise the quadrilateral of half-width w / 2 around the segment
// (lengthened by w / 2 at both ends for square caps), plus circles at both ends for round caps.
void coverage_segment(CoverageBuffer* b, LineCap cap, RasterPoint p0, RasterPoint p1, double w);

// How a stroke is drawn. Dashing happens when `dashing` is on and dash_count > 0: the lengths
// alternate drawn and gap, the gap pieces in `gap`.
struct StrokeStyle {
    double width = 1;
    LineCap cap = CAP_BUTT;
    Rgb pen{255, 255, 255};
    bool pen_on = true;
    double dashes[8] = {};
    int dash_count = 0;
    bool dashing = false;
    Rgb gap{0, 0, 0};
};

// Anti-aliased stroke through pts[0..n-1] (closed: the last point joined to the first): one
// segment per consecutive pair with the style's cap (a single point is a zero-length segment),
// no join geometry. With dashing, butt-capped dash and gap pieces are cut along the path, the
// dash state carrying over from segment to segment; the gap pieces are blended in the gap
// colour, then the dash pieces in the pen colour. Nothing is drawn when the pen is off (the gap
// pieces of a dashed stroke still are). Dash lengths below max(1/64, width / 256) count as that
// much, and a stroke is cut into at most 2^18 pieces, so that any pattern ends in bounded time.
void raster_stroke(const RasterTarget& t, const RasterPoint* pts, int n, const StrokeStyle& s,
                   bool closed);

// Anti-aliased fill of the polygon pts[0..n-1] in colour c (nothing for two points or fewer).
void raster_fill_polygon(const RasterTarget& t, const RasterPoint* pts, int n, Rgb c);

// ---- blending (view/raster_blend.cpp) ------------------------------------------------------

// Blends the buffer into the target in colour c: every pixel with coverage k > 0 (clamped to 1)
// that is writable gets red = round((1 - k) * red + k * c.r) (green and blue likewise) and
// transparency = round((1 - k) * transparency), rounded half away from zero; k is the buffer's
// single-precision value, the mix is worked in double precision.
void coverage_blend(const CoverageBuffer& b, const RasterTarget& t, Rgb c);
