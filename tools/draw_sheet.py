#!/usr/bin/env python3
"""Renders a sheet of sample drawings with the draw dialect and writes it as a PNG, to look at:
lines with every cap and width, dashes, curves, polygons, circles, arcs, gradients, text,
transforms and images, one cell each.

Usage: tools/draw_sheet.py ZAVIK-EXECUTABLE [OUT.png]   (default docs/draw-sheet.png)

The interpreter draws the sheet and saves it with its own PNG writer.
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 720, 450

# Each cell: its top-left corner and the commands drawn there (translated to the corner; the
# clip, in image pixels, keeps cell-filling commands inside the cell).
CELLS = [
    ((0, 0), """
        pen 255.255.255 line-cap butt
        line-width 1 line 10x15 80x15  line-width 2 line 10x30 80x30
        line-width 4 line 10x48 80x48  line-width 8 line 10x70 80x70
        line-cap square line-width 1 line 100x15 170x15  line-width 2 line 100x30 170x30
        line-width 4 line 100x48 170x48  line-width 8 line 100x70 170x70
        line-cap round line-width 1 line 10x95 80x95  line-width 4 line 10x110 80x110
        line-width 8 line 10x130 80x130
        line-cap butt line-width 8 line 100x90 130x130 170x90
        line-cap round line 100x135 130x105 170x135
    """),
    ((180, 0), """
        pen 255.200.0 line-width 1 line 10x10 170x130 line 10x130 170x10
        line 10x70 170x75 line 90x5 95x135
        anti-alias off pen 0.200.255 line 20x20 160x30 line-width 3 line 20x120 160x100
        box 60x50 120x90
    """),
    ((360, 0), """
        line-width 3 pen 255.255.255 255.0.0 line-pattern 10 5 line 10x15 170x15
        pen 0.255.0 0.0.255 line-pattern 2 2 line 10x35 170x35
        pen 255.255.0 80.80.80 line-pattern 12 3 2 3 line 10x55 170x55
        line-width 1 pen 255.255.255 255.0.255 line-pattern 6 3 line 10x75 90x130 170x75
        line-width 2 pen 0.255.255 60.60.60 line-pattern 5 5 polygon 110x90 160x100 130x130
        line-pattern 0 0 pen 255.0.0 0.0.255 line-width 4 line 10x135 80x135
    """),
    ((540, 0), """
        pen 255.255.255 line-width 2 curve 10x60 50x5 90x60
        pen 255.128.0 curve 100x60 110x0 160x70 170x10
        pen 0.255.128 curve 10x130 40x80 70x130 100x80 130x130 170x80
        pen 255.0.255 line-width 1 spline 10x70 50x120 90x70 130x120 170x70
    """),
    ((0, 150), """
        pen 255.255.0 fill-pen 200.0.0 polygon 90x5 111x70 165x70 121x100 138x140 90x115 42x140 59x100 15x70 69x70
        pen 255.255.255 fill-pen 0.120.255 triangle 10x10 60x20 20x60
        fill-pen 0.160.0 box 130x10 170x50
    """),
    ((180, 150), """
        pen 255.255.255 line-width 1 circle 130x45 35
        line-width 5 pen 0.255.0 ellipse 45x110 40x20
        line-width 1 fill-pen 255.0.0 pen 0.0.255 circle 45x45 35
        anti-alias off fill-pen 255.255.0 pen 255.0.255 circle 130x110 25
    """),
    ((360, 150), """
        pen 255.255.255 line-width 2 arc 45x45 35 0 270
        line-width 4 line-cap round pen 0.255.255 arc 130x110 25 -45 -270
        line-cap butt line-width 2 fill-pen 0.200.100 pen 255.255.255 arc 130x45 35 300 120 closed
        line-width 1 pen 255.128.0 fill-pen 90.0.160 arc 45x110 30x20 180 180
    """),
    ((540, 150), """
        clip 545x155 80x130 gradient 0x1 255.0.0 0.0.255
        clip 635x155 80x130 gradient 255.255.0 0.128.0
        reset
    """),
    ((0, 300), """
        pen 255.255.255 text 5x5 " !#$%&'()*+,-./0123456789:;<=>?"
        text 5x18 "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^^_"
        text 5x31 "`abcdefghijklmnopqrstuvwxyz{|}~"
        fill-pen 255.200.0 font 21 text 5x48 "Hello,^/world!"
        font 40 text 5x95 "Zv"
    """),
    ((180, 300), """
        pen 255.255.255 line-width 2
        push translate 270x370 rotate 0 box -20x-20 20x20 pop
        push translate 270x370 rotate 30 polygon -20x-20 20x-20 20x20 -20x20 pop
        push translate 270x370 rotate 60 pen 255.0.0 polygon -20x-20 20x-20 20x20 -20x20 pop
        push translate 200x330 scale 3 pen 0.255.0 circle 0x0 5 pop
        push translate 310x420 scale 2x1 pen 0.128.255 circle 0x0 12 pop
    """),
    ((360, 300), """
        image ICON 10x10 60x60 image ICON 80x10 image ICON 80x50 90x80 emboss
    """),
    ((540, 300), """
        reset clip 541x301 178x148 fill-pen 60.60.60 flood translate 540x300
        fill-pen 255.0.0 pen 255.255.255 line-width 1 polygon 10x10 170x10 10x130
        fill-pen 0.0.255 polygon 170x130 10x130 170x10
    """),
]


def script():
    parts = []
    parts.append("icon: draw 16x16 [fill-pen 255.0.0 circle 8x8 6 pen 255.255.0 line 0x0 15x15]")
    parts.append("sheet: draw %dx%d [color 40.40.48]" % (W, H))
    for (x, y), commands in CELLS:
        if "emboss" in commands:
            # emboss works on a whole image: the cell is drawn apart, then copied in
            parts.append("cell: draw 180x150 [color 40.40.48]")
            parts.append("draw cell reduce [%s]" % commands.replace("ICON", "icon").replace(
                "image icon", "'image icon").replace("emboss", "'emboss"))
            parts.append("draw sheet reduce ['image cell %dx%d]" % (x, y))
            continue
        parts.append("draw sheet [reset translate %dx%d %s]" % (x, y, commands))
    # every cell framed, so the sheet shows where one drawing ends
    frame = " ".join("box %dx%d %dx%d" % (x, y, x + 179, y + 149) for (x, y), _ in CELLS)
    parts.append("draw sheet [pen 90.90.110 anti-alias off %s]" % frame)
    parts.append("save to file! out sheet")
    return "\n".join(parts)


def main():
    exe = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "draw-sheet.png")
    if os.path.exists(out):
        os.remove(out)
    code = "out: %s\n%s" % ('"' + os.path.abspath(out) + '"', script())
    done = subprocess.run([exe, "--do", code], capture_output=True, text=True)
    if done.returncode != 0 or done.stderr.strip() or not os.path.exists(out):
        sys.exit("drawing failed: %s" % done.stderr.strip())
    print(out)


if __name__ == "__main__":
    main()
