// The floor of the drawing workloads: 10,000 anti-aliased lines or circle outlines into a
// 1000x1000 image with cairo from C++. Usage: draw-cairo lines|circles
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>

static long s = 1;
static long rnd() {
    // The state stays below 2^31, so the product stays below 2^62 and fits a 64-bit long. From s =
    // 1 the first state is 1103527590, which returns 590, and every run draws the same shapes.
    s = (s * 1103515245 + 12345) % 2147483648;
    return s % 1000;
}

int main(int argc, char** argv) {
    bool circles = argc > 1 && strcmp(argv[1], "circles") == 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 1000);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 10000; i++) {
        if (circles) {
            // The initializers run left to right, which fixes the sequence; the radius is 5 to 54.
            long x = rnd(), y = rnd(), r = 5 + rnd() % 50;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + 0.5, y + 0.5, double(r), 0, 2 * M_PI);
        } else {
            long x0 = rnd(), y0 = rnd(), x1 = rnd(), y1 = rnd();
            cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
            cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
        }
        // Stroking also clears the path, so each pass draws one shape on its own.
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::printf("10000\n");
}
