// Geometry of the anti-aliased path: strokes made of one quadrilateral per segment plus cap
// shapes, dashes cut along the path, and filled polygons; coverage and blending do the rest.
#include <algorithm>
#include <cmath>

#include "view/raster.h"

void coverage_segment(CoverageBuffer* b, LineCap cap, RasterPoint p0, RasterPoint p1, double w) {
    if (!(w >= 0.01)) return;
    double hw = w / 2;
    double dx = p1.x - p0.x, dy = p1.y - p0.y, len = std::hypot(dx, dy);
    if (!(len >= 1e-9)) {
        if (cap == CAP_ROUND) {
            coverage_circle(b, p0, hw);
        } else {
            RasterPoint sq[4] = {{p0.x - hw, p0.y - hw}, {p0.x + hw, p0.y - hw}, {p0.x + hw, p0.y + hw}, {p0.x - hw, p0.y + hw}};
            coverage_polygon(b, sq, 4);
        }
        return;
    }
    double e = hw * dx / len, f = hw * dy / len;
    RasterPoint a = p0, z = p1;
    if (cap == CAP_SQUARE) {
        a = RasterPoint{p0.x - e, p0.y - f};
        z = RasterPoint{p1.x + e, p1.y + f};
    }
    RasterPoint quad[4] = {{a.x - f, a.y + e}, {z.x - f, z.y + e}, {z.x + f, z.y - e}, {a.x + f, a.y - e}};
    coverage_polygon(b, quad, 4);
    if (cap == CAP_ROUND) {
        coverage_circle(b, p0, hw);
        coverage_circle(b, p1, hw);
    }
}

// The bounding box of the points.
static void bounds(const RasterPoint* pts, int n, double* x0, double* y0, double* x1, double* y1) {
    *x0 = *x1 = pts[0].x;
    *y0 = *y1 = pts[0].y;
    for (int k = 1; k < n; k++) {
        *x0 = std::min(*x0, pts[k].x);
        *x1 = std::max(*x1, pts[k].x);
        *y0 = std::min(*y0, pts[k].y);
        *y1 = std::max(*y1, pts[k].y);
    }
}

// The buffers of the operation being drawn; kept from one operation to the next so that many
// small shapes do not each allocate (the engine runs on the one interpreter thread).
static CoverageBuffer dash_buffer, gap_buffer;

// Storage a buffer keeps for the next operation; a larger one (an image-wide shape on a large
// image) is given back once blended.
static const size_t KEPT_CELLS = size_t(1) << 22;

static void blend_and_release(CoverageBuffer* b, const RasterTarget& t, Rgb c, bool blend = true) {
    if (blend) coverage_blend(*b, t, c);
    if (b->cov.capacity() > KEPT_CELLS) *b = CoverageBuffer{};
}

static void reset_over(CoverageBuffer* b, const RasterTarget& t, const RasterPoint* pts, int n, double margin) {
    double x0, y0, x1, y1;
    bounds(pts, n, &x0, &y0, &x1, &y1);
    coverage_reset(b, t, x0, y0, x1, y1, margin);
}

void raster_fill_polygon(const RasterTarget& t, const RasterPoint* pts, int n, Rgb c) {
    if (n <= 2) return;
    reset_over(&dash_buffer, t, pts, n, 0);
    coverage_polygon(&dash_buffer, pts, n);
    blend_and_release(&dash_buffer, t, c);
}

// Shortest dash or gap piece: a 64th of a pixel, and for wide strokes a 256th of the width. A
// pattern of zero lengths would otherwise cut a path into pieces of a millionth of a pixel; at
// these sizes the pieces still lie far below what coverage resolves, and the work of a stroke
// stays in proportion to the pixels it can reach however wide it is.
static double shortest_piece(double width) { return std::max(1.0 / 64, std::fabs(width) / 256); }

// The dash walk: which length of the pattern is current, whether it is drawn, and how much of
// it is left.
struct DashWalk {
    const StrokeStyle* s;
    double shortest;
    int index = 0;
    bool on = true;
    double rest = 0;

    double length_of(double d) const { return d >= shortest ? d : shortest; }
    void next() {
        index = (index + 1) % s->dash_count;
        on = !on;
        rest = length_of(s->dashes[index]);
    }
    // Length after which the walk is back in the same state: one pass through the lengths, two
    // when their count is odd (the on/off state flips once more per pass).
    double period() const {
        double sum = 0;
        for (int i = 0; i < s->dash_count; i++) sum += length_of(s->dashes[i]);
        return s->dash_count % 2 ? 2 * sum : sum;
    }
    // Walks `length` without drawing. Long stretches (outside the buffer) first drop whole
    // periods, so that a path far longer than the image costs no more than one that fits it.
    void skip(double length) {
        double p = period();
        if (length > 64 * p) length = std::fmod(length, p);
        while (length > 1e-9) {
            double piece = std::min(rest, length);
            if (!(length - piece < length)) return;  // too small to move on at this distance
            length -= piece;
            rest -= piece;
            if (rest <= 1e-9) next();
        }
    }
};

// The stretch [*from, *to] of a segment of length len from p along (ux, uy) that lies in the
// buffer's box widened by margin; false when none does.
static bool stretch_in_box(const CoverageBuffer& b, RasterPoint p, double ux, double uy, double len,
                           double margin, double* from, double* to) {
    double lo = 0, hi = len;
    auto side = [&](double d, double q) {  // keeps the part with d * s <= q
        if (d == 0) return q >= 0;
        double s = q / d;
        if (d < 0) lo = std::max(lo, s);
        else hi = std::min(hi, s);
        return lo <= hi;
    };
    double left = b.x0 - margin, right = b.x0 + b.cw + margin, top = b.y0 - margin, bottom = b.y0 + b.ch + margin;
    if (!side(-ux, p.x - left) || !side(ux, right - p.x) || !side(-uy, p.y - top) || !side(uy, bottom - p.y))
        return false;
    *from = lo;
    *to = hi;
    return true;
}

// Most dash and gap pieces one stroke is cut into; the walk stops drawing after them. A long
// path under a pattern of zero lengths would otherwise take time without bound.
static const long DASH_PIECES_MAX = 1L << 18;

// Cuts one segment into dash and gap pieces, each added butt-capped to its buffer. Only the
// stretch that can reach the buffers is cut, measured from where it starts so that positions
// stay exact however far away the segment begins; the walk passes over the rest.
static void dash_segment(DashWalk* d, RasterPoint p, RasterPoint q, double w, long* pieces) {
    double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
    if (!(len >= 1e-9)) return;
    double ux = dx / len, uy = dy / len, from = 0, to = len;
    if (!stretch_in_box(dash_buffer, p, ux, uy, len, std::fabs(w) + 2, &from, &to)) {
        d->skip(len);
        return;
    }
    d->skip(from);
    RasterPoint base = from == 0 ? p : RasterPoint{p.x + ux * from, p.y + uy * from};
    double pos = 0, end = to - from;
    while (pos < end - 1e-9 && *pieces < DASH_PIECES_MAX) {
        double piece = std::min(d->rest, end - pos);
        if (!(pos + piece > pos)) break;  // too small to move on at this distance
        RasterPoint a{base.x + ux * pos, base.y + uy * pos}, z{base.x + ux * (pos + piece), base.y + uy * (pos + piece)};
        coverage_segment(d->on ? &dash_buffer : &gap_buffer, CAP_BUTT, a, z, w);
        (*pieces)++;
        pos += piece;
        d->rest -= piece;
        if (d->rest <= 1e-9) d->next();
    }
    d->skip(len - to);
}

void raster_stroke(const RasterTarget& t, const RasterPoint* pts, int n, const StrokeStyle& s, bool closed) {
    if (n < 1) return;
    double w = s.width;
    int segments = n == 1 ? 0 : (closed ? n : n - 1);
    if (!s.dashing || s.dash_count <= 0) {
        if (!s.pen_on) return;
        reset_over(&dash_buffer, t, pts, n, 0.75 * w + 1);
        if (n == 1) coverage_segment(&dash_buffer, s.cap, pts[0], pts[0], w);
        for (int k = 0; k < segments; k++) coverage_segment(&dash_buffer, s.cap, pts[k], pts[(k + 1) % n], w);
        blend_and_release(&dash_buffer, t, s.pen);
        return;
    }
    reset_over(&dash_buffer, t, pts, n, 0.75 * w + 1);
    reset_over(&gap_buffer, t, pts, n, 0.75 * w + 1);
    DashWalk d{&s, shortest_piece(w)};
    d.rest = d.length_of(s.dashes[0]);
    long pieces = 0;
    for (int k = 0; k < segments; k++) dash_segment(&d, pts[k], pts[(k + 1) % n], w, &pieces);
    blend_and_release(&gap_buffer, t, s.gap);
    blend_and_release(&dash_buffer, t, s.pen, s.pen_on);
}
