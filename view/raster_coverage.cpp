// Coverage: polygons scan-converted into fractional pixel coverage, 32 sub-scanlines per pixel
// row with exact horizontal coverage of every span, summed in one buffer per operation.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "view/raster.h"

static const int SUBSCANLINES = 32;

// floor(v) held to [lo, hi] (NaN gives lo), without a library call: v is cut to the range first.
static inline int floor_in(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    int i = static_cast<int>(v);
    return i > v ? i - 1 : i;
}

// ceil(v) held to [lo, hi] in the same way.
static inline int ceil_in(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    int i = static_cast<int>(v);
    return i < v ? i + 1 : i;
}

void coverage_reset(CoverageBuffer* b, const RasterTarget& t, double min_x, double min_y, double max_x,
                    double max_y, double margin) {
    int w = t.image->width, h = t.image->height;
    int left = floor_in(min_x - margin, 0, w), right = ceil_in(max_x + margin, 0, w);
    int top = floor_in(min_y - margin, 0, h), bottom = ceil_in(max_y + margin, 0, h);
    if (t.clip.on) {
        left = std::max(left, t.clip.x1);
        top = std::max(top, t.clip.y1);
        right = static_cast<int>(std::min<int64_t>(right, int64_t(t.clip.x2) + 1));
        bottom = static_cast<int>(std::min<int64_t>(bottom, int64_t(t.clip.y2) + 1));
    }
    b->x0 = left;
    b->y0 = top;
    b->cw = std::max(right, left + 1) - left;
    b->ch = std::max(bottom, top + 1) - top;
    // Cells are cleared when a row first reaches them, so only the rows' lists start empty.
    b->cov.resize(size_t(b->cw) * size_t(b->ch));
    b->lo.assign(size_t(b->ch), b->cw);
    b->hi.assign(size_t(b->ch), 0);
}

// Makes columns [c0, c1) of row r part of the row's touched range, clearing the cells it gains.
static inline float* touch(CoverageBuffer* b, int r, int c0, int c1) {
    float* row = b->cov.data() + size_t(r) * size_t(b->cw);
    int& lo = b->lo[size_t(r)];
    int& hi = b->hi[size_t(r)];
    if (lo >= hi) {
        std::fill(row + c0, row + c1, 0.0f);
        lo = c0;
        hi = c1;
    } else {
        if (c0 < lo) {
            std::fill(row + c0, row + lo, 0.0f);
            lo = c0;
        }
        if (c1 > hi) {
            std::fill(row + hi, row + c1, 0.0f);
            hi = c1;
        }
    }
    return row;
}

// One edge of a polygon, from (xa, ya) to (xb, yb), with what every sub-scanline asks of it.
struct Edge {
    double xa, ya, dx, dy;  // start, and end minus start
    double ylo, yhi;        // crossed by the sub-scanlines with ylo <= y < yhi
    int winding;            // +1 going down, -1 going up
};

struct Crossing {
    double x;
    int winding;
};

// Scratch storage of polygon coverage, kept from one polygon to the next: the engine runs on
// the one interpreter thread, and strokes add many small polygons.
static std::vector<Edge> edges;
static std::vector<int> row_start, row_edges, row_fill;
static std::vector<Crossing> crossings;
static std::vector<double> row_x;      // per edge of a row: its crossing of each sub-scanline
static std::vector<uint8_t> row_hit;   // per edge of a row: whether it crosses each sub-scanline

// Adds the span [a, b) of one sub-scanline to a buffer row: (min(b, m + 1) - max(a, m)) / 32 to
// every column m it reaches.
static inline void add_span(float* row, int left, int right, double a, double b) {
    int c0 = floor_in(a, left, right), c1 = ceil_in(b, left, right);
    double m = double(c0);
    for (int c = c0 - left; c < c1 - left; c++, m += 1)
        row[c] += static_cast<float>((std::min(b, m + 1) - std::max(a, m)) / SUBSCANLINES);
}

// Adds pixel row i (buffer row r) of a polygon whose edges reaching the row are e0 .. e1.
// First every edge's crossings of the 32 sub-scanlines (independent divisions, computed side by
// side), which also bound the columns the row can reach; then, sub-scanline by sub-scanline, the
// crossings sorted by x (insertion, so equal x keep the order they were found in) and walked
// under the non-zero rule: a span starts where the winding sum leaves 0 and ends where it
// returns to 0.
static void add_row(CoverageBuffer* b, int i, int r, const int* e0, const int* e1) {
    size_t ne = size_t(e1 - e0);
    if (ne == 0) return;
    if (row_x.size() < ne * SUBSCANLINES) {
        row_x.resize(ne * SUBSCANLINES);
        row_hit.resize(ne * SUBSCANLINES);
    }
    double ys[SUBSCANLINES];
    for (int j = 0; j < SUBSCANLINES; j++) ys[j] = i + (j + 0.5) / SUBSCANLINES;
    double lo = INFINITY, hi = -INFINITY;
    for (size_t k = 0; k < ne; k++) {
        const Edge& d = edges[size_t(e0[k])];
        double* xs = row_x.data() + k * SUBSCANLINES;
        uint8_t* hit = row_hit.data() + k * SUBSCANLINES;
        for (int j = 0; j < SUBSCANLINES; j++) xs[j] = d.xa + (ys[j] - d.ya) / d.dy * d.dx;
        for (int j = 0; j < SUBSCANLINES; j++) {
            hit[j] = d.ylo <= ys[j] && ys[j] < d.yhi;
            if (hit[j]) {
                lo = std::min(lo, xs[j]);
                hi = std::max(hi, xs[j]);
            }
        }
    }
    int left = b->x0, right = b->x0 + b->cw;
    int c0 = floor_in(lo, left, right) - left, c1 = ceil_in(hi, left, right) - left;
    if (c0 >= c1) return;
    float* row = touch(b, r, c0, c1);
    // Two edges of opposite winding crossing every sub-scanline (most rows of a convex shape):
    // each sub-scanline has the one span between their crossings.
    if (ne == 2 && edges[size_t(e0[0])].winding + edges[size_t(e0[1])].winding == 0 &&
        std::all_of(row_hit.begin(), row_hit.begin() + 2 * SUBSCANLINES, [](uint8_t h) { return h != 0; })) {
        const double* xa = row_x.data();
        const double* xb = xa + SUBSCANLINES;
        for (int j = 0; j < SUBSCANLINES; j++) add_span(row, left, right, std::min(xa[j], xb[j]), std::max(xa[j], xb[j]));
        return;
    }
    Crossing* cross = crossings.data();
    for (int j = 0; j < SUBSCANLINES; j++) {
        size_t count = 0;
        for (size_t k = 0; k < ne; k++) {
            if (!row_hit[k * SUBSCANLINES + size_t(j)]) continue;
            Crossing c{row_x[k * SUBSCANLINES + size_t(j)], edges[size_t(e0[k])].winding};
            size_t at = count++;
            while (at > 0 && cross[at - 1].x > c.x) {
                cross[at] = cross[at - 1];
                at--;
            }
            cross[at] = c;
        }
        int sum = 0;
        double start = 0;
        for (size_t k = 0; k < count; k++) {
            int before = sum;
            sum += cross[k].winding;
            if (before == 0 && sum != 0) start = cross[k].x;
            else if (before != 0 && sum == 0) add_span(row, left, right, start, cross[k].x);
        }
    }
}

void coverage_polygon(CoverageBuffer* b, const RasterPoint* pts, int n) {
    if (n < 1) return;
    double ymin = pts[0].y, ymax = pts[0].y;
    for (int k = 1; k < n; k++) {
        ymin = std::min(ymin, pts[k].y);
        ymax = std::max(ymax, pts[k].y);
    }
    int first = floor_in(ymin, b->y0, b->y0 + b->ch);
    int end = ceil_in(ymax, b->y0, b->y0 + b->ch);
    if (first >= end) return;
    // The edges (from P[k-1] to P[k], horizontal ones left out) and, per pixel row, the edges
    // that reach it in edge order, so that a sub-scanline looks only at those and finds their
    // crossings in the order a scan of every edge would.
    edges.clear();
    for (int k = 0; k < n; k++) {
        const RasterPoint& p = pts[k == 0 ? n - 1 : k - 1];
        const RasterPoint& q = pts[k];
        if (!(p.y != q.y)) continue;
        edges.push_back(Edge{p.x, p.y, q.x - p.x, q.y - p.y, std::min(p.y, q.y), std::max(p.y, q.y), p.y < q.y ? 1 : -1});
    }
    int rows = end - first;
    row_start.assign(size_t(rows) + 1, 0);
    auto row_range = [&](const Edge& d, int* r0, int* r1) {
        *r0 = floor_in(d.ylo, first, end) - first;
        *r1 = std::min(floor_in(d.yhi, first, end) + 1, end) - first;
    };
    for (const Edge& d : edges) {
        int r0, r1;
        row_range(d, &r0, &r1);
        for (int r = r0; r < r1; r++) row_start[size_t(r) + 1]++;
    }
    for (int r = 0; r < rows; r++) row_start[size_t(r) + 1] += row_start[size_t(r)];
    row_edges.resize(size_t(row_start[size_t(rows)]));
    row_fill.assign(row_start.begin(), row_start.end() - 1);
    for (int k = 0; k < int(edges.size()); k++) {
        int r0, r1;
        row_range(edges[size_t(k)], &r0, &r1);
        for (int r = r0; r < r1; r++) row_edges[size_t(row_fill[size_t(r)]++)] = k;
    }
    crossings.resize(std::max<size_t>(crossings.size(), edges.size()));
    for (int i = first; i < end; i++) {
        const int* e0 = row_edges.data() + row_start[size_t(i - first)];
        const int* e1 = row_edges.data() + row_start[size_t(i - first) + 1];
        add_row(b, i, i - b->y0, e0, e1);
    }
}

void coverage_circle(CoverageBuffer* b, RasterPoint centre, double r) {
    RasterPoint pts[48];
    for (int k = 0; k < 48; k++) {
        double a = 2 * M_PI * k / 48;
        pts[k] = RasterPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    }
    coverage_polygon(b, pts, 48);
}
