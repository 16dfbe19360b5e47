// The point lists behind the draw dialect's round and curved shapes: ellipse outlines, arcs,
// Bezier curves, Catmull-Rom splines through points and quadratic B-splines over them. Pure
// geometry on already transformed points; the dialect strokes and fills what comes out.
#pragma once

#include <vector>

#include "view/raster.h"

// n points of the ellipse around c with radii rx, ry: (c.x + rx cos(2 pi m / n), c.y + ry sin(..)).
void shape_ellipse(std::vector<RasterPoint>* out, RasterPoint c, double rx, double ry, int n);

// The quadratic (3 points) or cubic (4 points) Bezier curve sampled at t = k / 24, k = 0..24.
void shape_bezier(std::vector<RasterPoint>* out, const RasterPoint* p, int n);

// The Catmull-Rom spline through p[0..n-1], 24 samples per segment. Open: the ends extended by
// reflection (P-1 = 2 P0 - P1, Pn = 2 Pn-1 - Pn-2) and the last point appended; closed: n
// segments around, the first sample appended again.
void shape_catmull_rom(std::vector<RasterPoint>* out, const RasterPoint* p, int n, bool closed);

// The quadratic B-spline with control points p[0..n-1], one segment of 24 samples per point
// between the midpoints of its neighbours. Open: the first segment starts at P0, the last ends
// at Pn-1, and the last point is appended; closed: the first sample appended again.
void shape_bspline(std::vector<RasterPoint>* out, const RasterPoint* p, int n, bool closed);
