// Coverage: polygons scan-converted into fractional pixel coverage, 32 sub-scanlines per pixel
// row with exact horizontal coverage of every span, summed in one buffer per operation.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "view/raster.h"

static const int SUBSCANLINES = 32;

// Rounds a box edge to a whole column or row and holds it to [lo, hi]; NaN goes to lo.
static int edge_to_int(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return static_cast<int>(v);
}

void coverage_reset(CoverageBuffer* b, const RasterTarget& t, double min_x, double min_y, double max_x,
                    double max_y, double margin) {
    int w = t.image->width, h = t.image->height;
    int left = edge_to_int(std::floor(min_x - margin), 0, w), right = edge_to_int(std::ceil(max_x + margin), 0, w);
    int top = edge_to_int(std::floor(min_y - margin), 0, h), bottom = edge_to_int(std::ceil(max_y + margin), 0, h);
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

// Adds the span [a, b) of one sub-scanline of buffer row r.
static inline void add_span(CoverageBuffer* b, int r, double a, double e) {
    double first = std::floor(a), last = std::ceil(e) - 1;
    int c0 = edge_to_int(first, b->x0, b->x0 + b->cw) - b->x0;
    int c1 = edge_to_int(last + 1, b->x0, b->x0 + b->cw) - b->x0;  // exclusive
    if (c0 >= c1) return;
    float* row = touch(b, r, c0, c1);
    for (int c = c0; c < c1; c++) {
        double m = double(b->x0 + c);
        row[c] += static_cast<float>((std::min(e, m + 1) - std::max(a, m)) / SUBSCANLINES);
    }
}

struct Crossing {
    double x;
    int winding;
};

void coverage_polygon(CoverageBuffer* b, const RasterPoint* pts, int n) {
    if (n < 1) return;
    double ymin = pts[0].y, ymax = pts[0].y;
    for (int k = 1; k < n; k++) {
        ymin = std::min(ymin, pts[k].y);
        ymax = std::max(ymax, pts[k].y);
    }
    int first = edge_to_int(std::floor(ymin), b->y0, b->y0 + b->ch);
    int end = edge_to_int(std::ceil(ymax), b->y0, b->y0 + b->ch);
    if (first >= end) return;
    // The edges reaching each row, in edge order, so that a sub-scanline looks only at those
    // and finds their crossings in the same order as a scan of every edge would.
    int rows = end - first;
    std::vector<int> start(size_t(rows) + 1, 0), edges;
    auto row_range = [&](int k, int* r0, int* r1) {
        const RasterPoint& p = pts[(k + n - 1) % n];
        const RasterPoint& q = pts[k];
        *r0 = edge_to_int(std::floor(std::min(p.y, q.y)), first, end) - first;
        *r1 = edge_to_int(std::floor(std::max(p.y, q.y)) + 1, first, end) - first;
    };
    for (int k = 0; k < n; k++) {
        int r0, r1;
        row_range(k, &r0, &r1);
        for (int r = r0; r < r1; r++) start[size_t(r) + 1]++;
    }
    for (int r = 0; r < rows; r++) start[size_t(r) + 1] += start[size_t(r)];
    edges.resize(size_t(start[size_t(rows)]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int k = 0; k < n; k++) {
        int r0, r1;
        row_range(k, &r0, &r1);
        for (int r = r0; r < r1; r++) edges[size_t(fill[size_t(r)]++)] = k;
    }
    std::vector<Crossing> cross;
    for (int i = first; i < end; i++) {
        int r = i - first;
        for (int j = 0; j < SUBSCANLINES; j++) {
            double y = i + (j + 0.5) / SUBSCANLINES;
            cross.clear();
            for (int e = start[size_t(r)]; e < start[size_t(r) + 1]; e++) {
                int k = edges[size_t(e)];
                const RasterPoint& p = pts[(k + n - 1) % n];
                const RasterPoint& q = pts[k];
                if (!((p.y <= y && y < q.y) || (q.y <= y && y < p.y))) continue;
                Crossing c{p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x), p.y < q.y ? 1 : -1};
                // Insertion: a crossing goes after every one with an equal or smaller x.
                size_t at = cross.size();
                cross.push_back(c);
                while (at > 0 && cross[at - 1].x > c.x) {
                    cross[at] = cross[at - 1];
                    at--;
                }
                cross[at] = c;
            }
            int sum = 0;
            double span_start = 0;
            for (const Crossing& c : cross) {
                int before = sum;
                sum += c.winding;
                if (before == 0 && sum != 0) span_start = c.x;
                else if (before != 0 && sum == 0) add_span(b, i - b->y0, span_start, c.x);
            }
        }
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
