// Coverage: polygons scan-converted into fractional pixel coverage, 32 sub-scanlines per pixel
// row with exact horizontal coverage of every span, summed in one buffer per operation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    int r0, r1;             // the pixel rows it can reach: r0 <= row < r1
    bool finite;            // xa, ya, dx and dy are all finite
};

struct Crossing {
    double x;
    int winding;
};

// Scratch storage of polygon coverage, kept from one polygon to the next: the engine runs on
// the one interpreter thread, and strokes add many small polygons.
static std::vector<Edge> edges;
static std::vector<int> by_start, active;  // edges by first row; the edges of the current row
static std::vector<Crossing> crossings;
static std::vector<double> row_x;      // per edge of a row: its crossing of each sub-scanline
// Per edge of a row: the sub-scanlines it crosses, j with first <= j < end (the sub-scanlines'
// y grow with j, so those an edge's half-open y range holds follow one another).
struct CrossedRange {
    int first, end;
};
static std::vector<CrossedRange> row_crossed;

// Adds the span [a, b) of one sub-scanline to a buffer row: (min(b, m + 1) - max(a, m)) / 32 to
// every column m it reaches.
static inline void add_span(float* row, int left, int right, double a, double b) {
    int c0 = floor_in(a, left, right), c1 = ceil_in(b, left, right);
    double m = double(c0);
    for (int c = c0 - left; c < c1 - left; c++, m += 1)
        row[c] += static_cast<float>((std::min(b, m + 1) - std::max(a, m)) / SUBSCANLINES);
}

// Columns summed side by side by add_span_columns: independent sums the processor works on
// together, where one column's 32 additions must wait for one another.
static const int SPAN_LANES = 4;

// Adds to columns [c, end) of a buffer row (at most 2 * PAIRS <= SPAN_LANES of them; `left` is
// the image column of row[0]) the 32 spans [sa[j], sb[j]), one per sub-scanline: (min(sb[j],
// m + 1) - max(sa[j], m)) / 32 where that is positive. Each column takes its additions in the
// order of the sub-scanlines, as one span after the other would give them; a span that misses a
// column adds 0 to it, which changes nothing. The lanes past `end` are worked and dropped. With
// SSE2 the lanes are vector registers, two columns to a pair, doing lane by lane exactly the
// scalar operations: min and max with the operands in the order std::min and std::max compare
// them, a product with 1/32 (a power of two, so the same as the division), and the same
// conversion to single precision.
template <int PAIRS>
static inline void add_span_columns(float* row, int c, int end, int left, const double* sa, const double* sb) {
    float v[SPAN_LANES];
    int n = end - c;
    for (int l = 0; l < SPAN_LANES; l++) v[l] = l < n ? row[c + l] : 0.0f;
    double m0 = double(left + c);
#ifdef __SSE2__
    const __m128d zero = _mm_setzero_pd(), scale = _mm_set1_pd(1.0 / SUBSCANLINES), one = _mm_set1_pd(1);
    __m128d m[PAIRS], m1[PAIRS];
    for (int q = 0; q < PAIRS; q++) {
        m[q] = _mm_set_pd(m0 + 2 * q + 1, m0 + 2 * q);
        m1[q] = _mm_add_pd(m[q], one);
    }
    __m128 sum = _mm_loadu_ps(v);
    for (int j = 0; j < SUBSCANLINES; j++) {
        __m128d a = _mm_set1_pd(sa[j]), b = _mm_set1_pd(sb[j]);
        __m128d w[2] = {zero, zero};
        for (int q = 0; q < PAIRS; q++) {
            __m128d d = _mm_sub_pd(_mm_min_pd(m1[q], b), _mm_max_pd(m[q], a));
            w[q] = _mm_and_pd(_mm_cmpgt_pd(d, zero), _mm_mul_pd(d, scale));
        }
        sum = _mm_add_ps(sum, _mm_movelh_ps(_mm_cvtpd_ps(w[0]), _mm_cvtpd_ps(w[1])));
    }
    _mm_storeu_ps(v, sum);
#else
    for (int j = 0; j < SUBSCANLINES; j++) {
        for (int l = 0; l < 2 * PAIRS; l++) {
            double m = m0 + l, w = std::min(sb[j], m + 1) - std::max(sa[j], m);
            v[l] += w > 0 ? static_cast<float>(w / SUBSCANLINES) : 0.0f;
        }
    }
#endif
    for (int l = 0; l < n; l++) row[c + l] = v[l];
}

static inline bool crosses_all(CrossedRange r) { return r.first == 0 && r.end == SUBSCANLINES; }

// Whether each sub-scanline of the row (its edges e0[0 .. ne-1], their crossings in row_x and
// row_crossed) has no crossing or two of opposite winding, and so at most one span: then the spans
// are [sa[j], sb[j]), an empty one at infinity. Two edges crossing every sub-scanline always
// qualify; otherwise a crossing that is not a number leaves the row to the general walk, whose
// arithmetic then differs from a span's.
static bool one_span_each(const int* e0, size_t ne, double* sa, double* sb) {
    if (ne == 2 && edges[size_t(e0[0])].winding + edges[size_t(e0[1])].winding == 0 &&
        crosses_all(row_crossed[0]) && crosses_all(row_crossed[1])) {
        const double* xa = row_x.data();
        const double* xb = xa + SUBSCANLINES;
        for (int j = 0; j < SUBSCANLINES; j++) {
            sa[j] = std::min(xa[j], xb[j]);
            sb[j] = std::max(xa[j], xb[j]);
        }
        return true;
    }
    for (int j = 0; j < SUBSCANLINES; j++) {
        int count = 0, winding = 0;
        double x[2] = {INFINITY, INFINITY};
        for (size_t k = 0; k < ne; k++) {
            size_t at = k * SUBSCANLINES + size_t(j);
            if (j < row_crossed[k].first || j >= row_crossed[k].end) continue;
            if (count == 2 || std::isnan(row_x[at])) return false;
            x[count++] = row_x[at];
            winding += edges[size_t(e0[k])].winding;
        }
        if (count == 1 || winding != 0) return false;
        sa[j] = std::min(x[0], x[1]);
        sb[j] = std::max(x[0], x[1]);
    }
    return true;
}

// Extends the row's bounds (two independent minima and maxima, which give the columns of one
// minimum and one maximum) by an edge's crossings xs[first .. end-1]. Each crossing is the same
// correctly rounded steps applied to a growing y, and every step is monotone; with finite edge
// data none of them can give NaN for a y the edge crosses, so the crossings run in one direction
// and the outer two bound them all.
static inline void extend_bounds(const Edge& d, const double* xs, int first, int end, double* lows, double* highs) {
    if (first >= end) return;
    if (d.finite) {
        lows[0] = std::min(lows[0], std::min(xs[first], xs[end - 1]));
        highs[0] = std::max(highs[0], std::max(xs[first], xs[end - 1]));
        return;
    }
    int j = first;
    for (; j + 1 < end; j += 2) {
        lows[0] = std::min(lows[0], xs[j]);
        lows[1] = std::min(lows[1], xs[j + 1]);
        highs[0] = std::max(highs[0], xs[j]);
        highs[1] = std::max(highs[1], xs[j + 1]);
    }
    if (j < end) {
        lows[0] = std::min(lows[0], xs[j]);
        highs[0] = std::max(highs[0], xs[j]);
    }
}

// Adds pixel row i (buffer row r) of a polygon whose edges reaching the row are e0 .. e1.
// First every edge's crossings of the sub-scanlines it crosses (independent divisions, computed
// side by side), which also bound the columns the row can reach. A row with at most one span per
// sub-scanline is then summed column by column; any other, sub-scanline by sub-scanline, has the
// crossings sorted by x (insertion, so equal x keep the order they were found in) and walked
// under the non-zero rule: a span starts where the winding sum leaves 0 and ends where it
// returns to 0.
static void add_row(CoverageBuffer* b, int i, int r, const int* e0, const int* e1) {
    size_t ne = size_t(e1 - e0);
    if (ne == 0) return;
    if (row_x.size() < ne * SUBSCANLINES) {
        row_x.resize(ne * SUBSCANLINES);
        row_crossed.resize(ne);
    }
    double ys[SUBSCANLINES];
    for (int j = 0; j < SUBSCANLINES; j++) ys[j] = i + (j + 0.5) / SUBSCANLINES;
    double lows[2] = {INFINITY, INFINITY}, highs[2] = {-INFINITY, -INFINITY};
    for (size_t k = 0; k < ne; k++) {
        const Edge& d = edges[size_t(e0[k])];
        double* xs = row_x.data() + k * SUBSCANLINES;
        // Which sub-scanlines d.ylo <= y < d.yhi holds: all when it holds the first and the last
        // (most edges of a row), else those past the ones below d.ylo and before the first not
        // below d.yhi (a bound that is not a number holds none).
        int first = 0, end = SUBSCANLINES;
        if (!(d.ylo <= ys[0] && ys[SUBSCANLINES - 1] < d.yhi)) {
            end = 0;
            for (int j = 0; j < SUBSCANLINES; j++) {
                first += !(d.ylo <= ys[j]);
                end += ys[j] < d.yhi;
            }
        }
        row_crossed[k] = CrossedRange{first, end};
        for (int j = first; j < end; j++) xs[j] = d.xa + (ys[j] - d.ya) / d.dy * d.dx;
        extend_bounds(d, xs, first, end, lows, highs);
    }
    double lo = std::min(lows[0], lows[1]), hi = std::max(highs[0], highs[1]);
    int left = b->x0, right = b->x0 + b->cw;
    int c0 = floor_in(lo, left, right) - left, c1 = ceil_in(hi, left, right) - left;
    if (c0 >= c1) return;
    float* row = touch(b, r, c0, c1);
    // Rows where each sub-scanline has one span or none (every row of a convex shape) are summed
    // column by column from those spans.
    double sa[SUBSCANLINES], sb[SUBSCANLINES];
    if (one_span_each(e0, ne, sa, sb)) {
        for (int c = c0; c < c1; c += SPAN_LANES) {
            if (c1 - c <= 2) add_span_columns<1>(row, c, c1, left, sa, sb);
            else add_span_columns<2>(row, c, std::min(c1, c + SPAN_LANES), left, sa, sb);
        }
        return;
    }
    Crossing* cross = crossings.data();
    for (int j = 0; j < SUBSCANLINES; j++) {
        size_t count = 0;
        for (size_t k = 0; k < ne; k++) {
            if (j < row_crossed[k].first || j >= row_crossed[k].end) continue;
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
    // The edges (from P[k-1] to P[k], horizontal ones left out), and the rows each reaches.
    // Row by row the active edges are kept in edge order, so that a sub-scanline looks only at
    // those and finds their crossings in the order a scan of every edge would; storage stays in
    // proportion to the edges, however tall the polygon.
    edges.clear();
    for (int k = 0; k < n; k++) {
        const RasterPoint& p = pts[k == 0 ? n - 1 : k - 1];
        const RasterPoint& q = pts[k];
        if (!(p.y != q.y)) continue;
        double ylo = std::min(p.y, q.y), yhi = std::max(p.y, q.y);
        int r0 = floor_in(ylo, first, end), r1 = std::min(floor_in(yhi, first, end) + 1, end);
        Edge e{p.x, p.y, q.x - p.x, q.y - p.y, ylo, yhi, p.y < q.y ? 1 : -1, r0, r1, false};
        e.finite = std::isfinite(e.xa) && std::isfinite(e.ya) && std::isfinite(e.dx) && std::isfinite(e.dy);
        edges.push_back(e);
    }
    by_start.resize(edges.size());
    for (size_t k = 0; k < edges.size(); k++) by_start[k] = int(k);
    std::sort(by_start.begin(), by_start.end(), [](int a, int c) { return edges[size_t(a)].r0 < edges[size_t(c)].r0; });
    crossings.resize(std::max<size_t>(crossings.size(), edges.size()));
    active.clear();
    size_t next = 0;
    for (int i = first; i < end; i++) {
        active.erase(std::remove_if(active.begin(), active.end(), [i](int k) { return edges[size_t(k)].r1 <= i; }),
                     active.end());
        for (; next < by_start.size() && edges[size_t(by_start[next])].r0 <= i; next++) {
            int k = by_start[next];
            if (edges[size_t(k)].r1 > i) active.insert(std::upper_bound(active.begin(), active.end(), k), k);
        }
        if (!active.empty()) add_row(b, i, i - b->y0, active.data(), active.data() + active.size());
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
