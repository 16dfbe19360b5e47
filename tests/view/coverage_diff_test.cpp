// The coverage and blending fast paths against the plain arithmetic, written here the slow way:
// every sub-scanline's crossings of every edge, sorted, walked under the non-zero rule, each span
// added column by column; then the plain mix. Random polygons of every kind the engine meets
// (stroke quadrilaterals, 48-gons, concave and self-crossing shapes, sub-pixel slivers, corners on
// pixel and half-pixel lines, shapes past the buffer's box) must give the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/memory.h"
#include "view/raster.h"

namespace {

const int SUB = 32;

// The coverage of polygons summed the slow way, over the same box as a CoverageBuffer.
struct SlowCoverage {
    int x0, y0, cw, ch;
    std::vector<float> cov;

    explicit SlowCoverage(const CoverageBuffer& b) : x0(b.x0), y0(b.y0), cw(b.cw), ch(b.ch), cov(size_t(cw * ch), 0.0f) {}

    void add_polygon(const RasterPoint* pts, int n) {
        struct Crossing {
            double x;
            int winding;
        };
        for (int r = 0; r < ch; r++) {
            float* row = cov.data() + size_t(r * cw);
            for (int j = 0; j < SUB; j++) {
                double y = (y0 + r) + (j + 0.5) / SUB;
                std::vector<Crossing> cross;
                for (int k = 0; k < n; k++) {
                    const RasterPoint& p = pts[k == 0 ? n - 1 : k - 1];
                    const RasterPoint& q = pts[k];
                    if (!(p.y != q.y)) continue;
                    double ylo = std::min(p.y, q.y), yhi = std::max(p.y, q.y);
                    if (!(ylo <= y && y < yhi)) continue;
                    cross.push_back(Crossing{p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x), p.y < q.y ? 1 : -1});
                }
                std::stable_sort(cross.begin(), cross.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
                int sum = 0;
                double start = 0;
                for (const Crossing& c : cross) {
                    int before = sum;
                    sum += c.winding;
                    if (before == 0 && sum != 0) start = c.x;
                    else if (before != 0 && sum == 0) add_span(row, start, c.x);
                }
            }
        }
    }

    void add_span(float* row, double a, double b) const {
        for (int m = x0; m < x0 + cw; m++) {
            if (!(m + 1 > a && m < b)) continue;  // the columns floor(a) .. ceil(b) - 1
            row[m - x0] += static_cast<float>((std::min(b, double(m) + 1) - std::max(a, double(m))) / SUB);
        }
    }

    // The buffer's value at a cell: what its row touched, 0 elsewhere.
    static float fast_at(const CoverageBuffer& b, int r, int c) {
        if (c < b.lo[size_t(r)] || c >= b.hi[size_t(r)]) return 0.0f;
        return b.cov[size_t(r) * size_t(b.cw) + size_t(c)];
    }

    // Cells whose bits differ from the buffer's.
    int differences(const CoverageBuffer& b) const {
        int bad = 0;
        for (int r = 0; r < ch; r++)
            for (int c = 0; c < cw; c++) {
                float f = fast_at(b, r, c), s = cov[size_t(r * cw + c)];
                if (memcmp(&f, &s, sizeof f) != 0) bad++;
            }
        return bad;
    }

    // The plain mix of the summed coverage into the pixels of an image, in colour c (a box
    // always has a cell, which can lie past the image's edge).
    void blend(Image* image, Rgb c) const {
        for (int r = 0; r < ch; r++)
            for (int col = 0; col < cw; col++) {
                float k = cov[size_t(r * cw + col)];
                if (!(k > 0) || x0 + col >= image->width || y0 + r >= image->height) continue;
                uint8_t* p = image->pixels + (size_t(y0 + r) * size_t(image->width) + size_t(x0 + col)) * 4;
                double kk = std::min(k, 1.0f), rest = 1.0 - kk;
                p[0] = static_cast<uint8_t>(std::floor(rest * p[0] + kk * c.r + 0.5));
                p[1] = static_cast<uint8_t>(std::floor(rest * p[1] + kk * c.g + 0.5));
                p[2] = static_cast<uint8_t>(std::floor(rest * p[2] + kk * c.b + 0.5));
                p[3] = static_cast<uint8_t>(std::floor(rest * p[3] + 0.5));
            }
    }
};

// Random shapes from a fixed seed (the generator's output is the same on every machine).
struct Shapes {
    std::mt19937 g{20270104};

    double unit() { return g() / 4294967296.0; }
    double in(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // A coordinate, now and then on a pixel or half-pixel line, where crossings tie.
    double coordinate(double lo, double hi) {
        double v = in(lo, hi);
        switch (g() % 4) {
            case 0: return std::floor(v);
            case 1: return std::floor(v) + 0.5;
            default: return v;
        }
    }

    std::vector<RasterPoint> next(int w, int h) {
        std::vector<RasterPoint> pts;
        switch (g() % 5) {
            case 0: {  // a stroke's quadrilateral
                RasterPoint p{coordinate(-8, w + 8), coordinate(-8, h + 8)}, q{coordinate(-8, w + 8), coordinate(-8, h + 8)};
                double hw = in(0.05, 6), dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
                if (len < 1e-9) len = 1;
                double e = hw * dx / len, f = hw * dy / len;
                pts = {{p.x - f, p.y + e}, {q.x - f, q.y + e}, {q.x + f, q.y - e}, {p.x + f, p.y - e}};
                break;
            }
            case 1: {  // a circle's 48-gon
                double cx = coordinate(-5, w + 5), cy = coordinate(-5, h + 5), r = in(0.2, w / 2.0);
                for (int k = 0; k < 48; k++)
                    pts.push_back(RasterPoint{cx + r * std::cos(2 * M_PI * k / 48), cy + r * std::sin(2 * M_PI * k / 48)});
                break;
            }
            case 2: {  // a sub-pixel sliver
                double x = in(0, w), y = in(0, h);
                for (int k = 0; k < 3 + int(g() % 3); k++) pts.push_back(RasterPoint{x + in(0, 0.9), y + in(0, 0.9)});
                break;
            }
            default: {  // any polygon: concave, self-crossing, with horizontal edges
                int n = 3 + int(g() % 10);
                for (int k = 0; k < n; k++) pts.push_back(RasterPoint{coordinate(-10, w + 10), coordinate(-10, h + 10)});
                if (g() % 3 == 0) pts.push_back(RasterPoint{pts.back().x + in(-5, 5), pts.back().y});
                break;
            }
        }
        return pts;
    }
};

class CoverageDiff : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { memory_init(); }
};

TEST_F(CoverageDiff, PolygonsSumTheBitsOfThePlainArithmetic) {
    const int W = 48, H = 40;
    Value image = make_image(W, H);
    RasterTarget t{image.image, {}};
    Shapes shapes;
    CoverageBuffer b;
    int failed = 0;
    for (int round = 0; round < 600; round++) {
        // A box that sometimes cuts the shapes, and one to four shapes summed in it, as a stroke's
        // segments are.
        double bx = shapes.in(-4, W / 2.0), by = shapes.in(-4, H / 2.0);
        coverage_reset(&b, t, bx, by, bx + shapes.in(1, W), by + shapes.in(1, H), shapes.in(0, 3));
        SlowCoverage slow(b);
        int count = 1 + int(shapes.g() % 4);
        for (int k = 0; k < count; k++) {
            std::vector<RasterPoint> pts = shapes.next(W, H);
            coverage_polygon(&b, pts.data(), int(pts.size()));
            slow.add_polygon(pts.data(), int(pts.size()));
        }
        int bad = slow.differences(b);
        if (bad) ADD_FAILURE() << "round " << round << ": " << bad << " cells differ";
        if (bad && ++failed > 5) break;
    }
}

TEST_F(CoverageDiff, FilledPolygonsBlendThePixelsOfThePlainMix) {
    const int W = 40, H = 32;
    Shapes shapes;
    CoverageBuffer b;
    for (int round = 0; round < 300; round++) {
        Value fast = make_image(W, H), slow = make_image(W, H);
        for (int i = 0; i < W * H * 4; i++) fast.image->pixels[i] = slow.image->pixels[i] = uint8_t(shapes.g());
        std::vector<RasterPoint> pts = shapes.next(W, H);
        Rgb c{uint8_t(shapes.g()), uint8_t(shapes.g()), uint8_t(shapes.g())};
        raster_fill_polygon(RasterTarget{fast.image, {}}, pts.data(), int(pts.size()), c);
        // the buffer raster_fill_polygon makes: the shape's box
        double x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
        for (const RasterPoint& p : pts) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        coverage_reset(&b, RasterTarget{slow.image, {}}, x0, y0, x1, y1, 0);
        SlowCoverage plain(b);
        plain.add_polygon(pts.data(), int(pts.size()));
        plain.blend(slow.image, c);
        ASSERT_EQ(0, memcmp(fast.image->pixels, slow.image->pixels, size_t(W * H * 4))) << "round " << round;
    }
}

}  // namespace
