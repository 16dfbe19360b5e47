// The raster engine below the draw dialect: what no script sees directly (transparency under
// blending, buffers at and past the image's edges, the clip, far-off line ends, the font's cells).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/memory.h"
#include "view/raster.h"

namespace {

struct Canvas {
    Value v;
    explicit Canvas(int w, int h) : v(make_image(w, h)) {}
    Image* image() const { return v.image; }
    uint8_t* at(int x, int y) const { return v.image->pixels + (size_t(y) * size_t(v.image->width) + size_t(x)) * 4; }
    RasterTarget target(RasterClip clip = {}) const { return RasterTarget{v.image, clip}; }
    int lit() const {  // pixels that are not black and opaque
        int n = 0;
        for (int i = 0; i < v.image->width * v.image->height; i++)
            if (memcmp(v.image->pixels + i * 4, "\0\0\0\0", 4) != 0) n++;
        return n;
    }
};

class Raster : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { memory_init(); }
};

TEST_F(Raster, BlendMovesTransparencyTowardOpaqueWithCoverage) {
    Canvas c(4, 1);
    for (int x = 0; x < 4; x++) c.at(x, 0)[3] = 255;
    // a polygon covering column 1 fully and column 2 half
    RasterPoint pts[4] = {{1, 0}, {2.5, 0}, {2.5, 1}, {1, 1}};
    raster_fill_polygon(c.target(), pts, 4, Rgb{200, 100, 0});
    EXPECT_EQ(0, memcmp(c.at(1, 0), "\xc8\x64\x00\x00", 4));
    // half coverage: round(0.5 * 200) = 100, round(0.5 * 100) = 50, round(0.5 * 255) = 128
    EXPECT_EQ(100, c.at(2, 0)[0]);
    EXPECT_EQ(50, c.at(2, 0)[1]);
    EXPECT_EQ(128, c.at(2, 0)[3]);
    EXPECT_EQ(255, c.at(0, 0)[3]);
    EXPECT_EQ(255, c.at(3, 0)[3]);
}

TEST_F(Raster, CoverageBufferIsCutToTheImageAndTheClip) {
    Canvas c(10, 8);
    CoverageBuffer b;
    coverage_reset(&b, c.target(), -5.5, 2.2, 30, 6.5, 1);
    EXPECT_EQ(0, b.x0);
    EXPECT_EQ(1, b.y0);
    EXPECT_EQ(10, b.cw);
    EXPECT_EQ(7, b.ch);
    RasterClip clip{true, 3, 2, 5, 4};
    coverage_reset(&b, c.target(clip), -5.5, 2.2, 30, 6.5, 1);
    EXPECT_EQ(3, b.x0);
    EXPECT_EQ(2, b.y0);
    EXPECT_EQ(3, b.cw);
    EXPECT_EQ(3, b.ch);
    // a box wholly past the right edge still makes a 1 x 1 buffer, which blending leaves alone
    coverage_reset(&b, c.target(), 50, 50, 60, 60, 0);
    EXPECT_EQ(1, b.cw);
    EXPECT_EQ(1, b.ch);
    RasterPoint pts[3] = {{40, 40}, {70, 40}, {70, 70}};
    coverage_polygon(&b, pts, 3);
    coverage_blend(b, c.target(), Rgb{255, 255, 255});
    EXPECT_EQ(0, c.lit());
}

TEST_F(Raster, AntiAliasedShapesStayInsideTheClip) {
    Canvas c(12, 12);
    RasterClip clip{true, 2, 3, 4, 5};
    RasterPoint pts[4] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    raster_fill_polygon(c.target(clip), pts, 4, Rgb{9, 9, 9});
    EXPECT_EQ(9, c.lit());
    EXPECT_EQ(9, c.at(2, 3)[0]);
    EXPECT_EQ(9, c.at(4, 5)[0]);
    StrokeStyle s;
    s.width = 50;
    s.cap = CAP_ROUND;
    raster_stroke(c.target(clip), pts, 4, s, true);
    EXPECT_EQ(9, c.lit());
}

TEST_F(Raster, ScanlineFillTakesRowsHalfOpenAndCrossingsRounded) {
    Canvas c(10, 10);
    int xs[3] = {1, 8, 1}, ys[3] = {1, 1, 7};
    raster_fill_corners(c.target(), xs, ys, 3, Rgb{255, 0, 0});
    // row 1: crossings 1 and 1 (the edge down the left) and the long edge at 8
    EXPECT_EQ(255, c.at(8, 1)[0]);
    // row 4: the long edge crosses at round(8 - 3 * 7 / 6) = round(4.5) = 5 (half away from zero)
    EXPECT_EQ(255, c.at(5, 4)[0]);
    EXPECT_EQ(0, c.at(6, 4)[0]);
    // the lower end of an edge is in its range, the upper end is not: row 7 stays empty
    for (int x = 0; x < 10; x++) EXPECT_EQ(0, c.at(x, 7)[0]);
    // a zigzag of 100 corners: at most 64 crossings of a row are used, and nothing breaks
    int zx[100], zy[100];
    for (int k = 0; k < 100; k++) {
        zx[k] = k / 10;
        zy[k] = k % 2 ? 9 : 0;
    }
    raster_fill_corners(c.target(), zx, zy, 100, Rgb{0, 255, 0});
    EXPECT_EQ(255, c.at(0, 5)[1]);
}

TEST_F(Raster, ThickLinesWithFarEndsEndAndKeepTheirPixels) {
    Canvas near(16, 16), far(16, 16);
    raster_thick_line(near.target(), -5, 7, 20, 7, Rgb{255, 255, 255}, 3);
    raster_thick_line(far.target(), INT_MIN, 7, INT_MAX, 7, Rgb{255, 255, 255}, 3);
    EXPECT_EQ(48, near.lit());
    EXPECT_EQ(0, memcmp(near.image()->pixels, far.image()->pixels, 16 * 16 * 4));
    // ends near the largest integer: the squares lie far right of the image and write nothing
    Canvas edge(8, 8);
    raster_thick_line(edge.target(), INT_MAX - 5, 3, INT_MAX, 3, Rgb{1, 1, 1}, 5);
    raster_fill_rect(edge.target(), INT_MAX - 1, INT_MIN, INT_MAX, INT_MAX, Rgb{1, 1, 1});
    raster_fill_rect(edge.target(RasterClip{true, 20, 20, 30, 30}), 0, 0, 8, 8, Rgb{1, 1, 1});
    EXPECT_EQ(0, edge.lit());
    Canvas wide(8, 8);
    raster_thick_line(wide.target(), 3, 3, 3, 3, Rgb{1, 1, 1}, INT_MAX);
    EXPECT_EQ(64, wide.lit());
}

TEST_F(Raster, BitmapTextCellsLineFeedsAndScale) {
    Canvas c(40, 40);
    const char text[] = "!\x01!\n!";
    raster_bitmap_text(c.target(), 2, 3, text, strlen(text), 2, Rgb{255, 255, 255});
    // "!" is column 2 of its cell: at scale 2 pixels 4..5 from the pen, rows 0..9 and 12..13
    EXPECT_EQ(255, c.at(6, 3)[0]);
    EXPECT_EQ(255, c.at(7, 12)[0]);
    EXPECT_EQ(0, c.at(6, 13)[0]);
    EXPECT_EQ(255, c.at(6, 15)[0]);
    // the control byte draws nothing but advances 12 pixels, so the second "!" is at 2 + 24
    EXPECT_EQ(255, c.at(30, 3)[0]);
    EXPECT_EQ(0, c.at(18, 3)[0]);
    // the line feed returns to x 2, 9 * 2 pixels lower
    EXPECT_EQ(255, c.at(6, 21)[0]);
    EXPECT_EQ(0, c.at(6, 20)[0]);
    // the scale is held to 1..8
    Canvas big(80, 80);
    raster_bitmap_text(big.target(), 0, 0, "!", 1, 99, Rgb{255, 255, 255});
    EXPECT_EQ(8 * 8 * 6, big.lit());
    const uint8_t zero[8] = {112, 88, 200, 232, 200, 88, 112, 0};
    EXPECT_EQ(0, memcmp(raster_glyph('0'), zero, 8));
    EXPECT_EQ(nullptr, raster_glyph(31));
    EXPECT_EQ(nullptr, raster_glyph(128));
}

TEST_F(Raster, BlendImageMixesByTheSourceOpacity) {
    Canvas target(4, 1), source(2, 1);
    memcpy(source.at(0, 0), "\xff\x00\x00\xff", 4);  // fully transparent: nothing happens
    memcpy(source.at(1, 0), "\xff\x00\x00\x80", 4);  // opacity 1 - 128/255
    for (int x = 0; x < 4; x++) memcpy(target.at(x, 0), "\x00\x00\xff\x00", 4);
    raster_blend_image(target.image(), source.image(), 0, 0, 4, 1);
    EXPECT_EQ(0, memcmp(target.at(0, 0), "\x00\x00\xff\x00", 4));
    EXPECT_EQ(0, memcmp(target.at(1, 0), "\x00\x00\xff\x00", 4));
    // a = 127/255: round(a * 255) = 127, round((1 - a) * 255) = 128, round(a * 128) = 64
    EXPECT_EQ(0, memcmp(target.at(2, 0), "\x7f\x00\x80\x40", 4));
    // far off and huge: only the part inside the target is visited
    raster_blend_image(target.image(), source.image(), INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    raster_copy_image(target.target(), source.image(), -2, 0, INT_MAX, 1);
    EXPECT_EQ(0, memcmp(target.at(3, 0), "\xff\x00\x00\x00", 4));
}

}  // namespace
