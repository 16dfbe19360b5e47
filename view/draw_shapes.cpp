// Sampling of the draw dialect's round and curved shapes into point lists.
#include "view/draw_shapes.h"

#include <cmath>

// A Bezier curve gets 25 points, both ends included. A spline segment gets 24 and leaves out its
// end, because the next segment starts there; that keeps joints from being doubled, and one final
// point is appended after the last segment.
static const int SAMPLES = 24;  // samples per curve segment

void shape_ellipse(std::vector<RasterPoint>* out, RasterPoint c, double rx, double ry, int n) {
    out->clear();
    // m stops at n - 1, so the first point is not repeated at the end. With n = 4 and both radii 1
    // around the origin this gives (1,0), (0,1), (-1,0), (0,-1), up to rounding.
    for (int m = 0; m < n; m++) {
        double a = 2 * M_PI * m / n;
        out->push_back(RasterPoint{c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
}

void shape_bezier(std::vector<RasterPoint>* out, const RasterPoint* p, int n) {
    out->clear();
    for (int k = 0; k <= SAMPLES; k++) {
        double t = double(k) / SAMPLES, u = 1 - t;
        // Every n other than 3 takes the cubic branch, which reads p[3].
        if (n == 3) {
            double a = u * u, b = 2 * t * u, c = t * t;
            out->push_back(RasterPoint{a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y});
        } else {
            double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
            out->push_back(RasterPoint{a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
                                       a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y});
        }
    }
}

// One Catmull-Rom segment from b to c with neighbours a and d, samples k = 0..23.
static void catmull_segment(std::vector<RasterPoint>* out, RasterPoint a, RasterPoint b, RasterPoint c,
                            RasterPoint d) {
    for (int k = 0; k < SAMPLES; k++) {
        double t = double(k) / SAMPLES, t2 = t * t, t3 = t2 * t;
        auto f = [&](double pa, double pb, double pc, double pd) {
            // At t = 0 this is pb and at t = 1 it is pc, so the curve passes through its points;
            // pa and pd only shape the slope. For 0, 1, 2, 3 at t = 0.5 it gives 1.5.
            return 0.5 * (2 * pb + (pc - pa) * t + (2 * pa - 5 * pb + 4 * pc - pd) * t2 + (-pa + 3 * pb - 3 * pc + pd) * t3);
        };
        out->push_back(RasterPoint{f(a.x, b.x, c.x, d.x), f(a.y, b.y, c.y, d.y)});
    }
}

void shape_catmull_rom(std::vector<RasterPoint>* out, const RasterPoint* p, int n, bool closed) {
    out->clear();
    if (closed) {
        for (int i = 0; i < n; i++)
            catmull_segment(out, p[(i + n - 1) % n], p[i], p[(i + 1) % n], p[(i + 2) % n]);
        out->push_back((*out)[0]);
        return;
    }
    auto at = [&](int i) {
        if (i < 0) return RasterPoint{2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y};
        if (i >= n) return RasterPoint{2 * p[n - 1].x - p[n - 2].x, 2 * p[n - 1].y - p[n - 2].y};
        return p[i];
    };
    // A single point makes no segment, so only the append below adds it.
    for (int i = 0; i <= n - 2; i++) catmull_segment(out, at(i - 1), at(i), at(i + 1), at(i + 2));
    out->push_back(p[n - 1]);
}

static RasterPoint midpoint(RasterPoint a, RasterPoint b) { return RasterPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void shape_bspline(std::vector<RasterPoint>* out, const RasterPoint* p, int n, bool closed) {
    out->clear();
    for (int i = 0; i < n; i++) {
        // Each segment is a quadratic Bezier curve with p[i] as its control point. Neighbours
        // share a midpoint and the tangent there, which keeps the joint smooth. Three open points
        // give P0 to mid(P0,P1), on to mid(P1,P2), then to P2.
        RasterPoint m0 = !closed && i == 0 ? p[0] : midpoint(p[(i + n - 1) % n], p[i]);
        RasterPoint m1 = !closed && i == n - 1 ? p[n - 1] : midpoint(p[i], p[(i + 1) % n]);
        for (int k = 0; k < SAMPLES; k++) {
            double t = double(k) / SAMPLES, u = 1 - t;
            out->push_back(RasterPoint{u * u * m0.x + 2 * t * u * p[i].x + t * t * m1.x,
                                       u * u * m0.y + 2 * t * u * p[i].y + t * t * m1.y});
        }
    }
    out->push_back(closed ? (*out)[0] : p[n - 1]);
}
