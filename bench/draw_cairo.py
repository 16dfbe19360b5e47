# 10,000 anti-aliased lines or circle outlines into a 1000x1000 image with pycairo, each
# stroked on its own. Usage: draw_cairo.py lines|circles
import math
import sys

import cairo

s = 1
def rnd():
    global s
    s = (s * 1103515245 + 12345) % 2147483648
    return s % 1000

surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 1000, 1000)
cr = cairo.Context(surface)
cr.set_source_rgb(0, 0, 0)
cr.paint()
cr.set_source_rgb(1, 1, 1)
cr.set_line_width(1)
for _ in range(10000):
    if sys.argv[1] == "circles":
        x, y = rnd(), rnd()
        r = 5 + rnd() % 50
        cr.new_sub_path()
        cr.arc(x + 0.5, y + 0.5, r, 0, 2 * math.pi)
    else:
        x0, y0, x1, y1 = rnd(), rnd(), rnd(), rnd()
        cr.move_to(x0 + 0.5, y0 + 0.5)
        cr.line_to(x1 + 0.5, y1 + 0.5)
    cr.stroke()
surface.flush()
print(10000)
