#!/usr/bin/env python3
"""Renders random draw blocks to PNG files, so that two builds of the engine can be compared
pixel for pixel: a change meant to make drawing faster must leave every file byte for byte the
same. The blocks mix every anti-aliased shape with widths, caps, patterns, fills, transforms,
clipping and overlaps; the same seed always gives the same blocks.

Usage: tools/draw_random.py ZAVIK-EXECUTABLE OUT-DIR [COUNT] [SEED]   (default 300 blocks, seed 1)
Compare two directories with `cmp` or `diff -r`.
"""
import os
import random
import subprocess
import sys
import tempfile


def colour(r):
    return "%d.%d.%d" % (r.randrange(256), r.randrange(256), r.randrange(256))


def point(r, size):
    return "%dx%d" % (r.randrange(-10, size + 10), r.randrange(-10, size + 10))


def command(r, size):
    """One command of a draw block, with the state commands that vary its look."""
    parts = []
    if r.random() < 0.3:
        parts.append("line-width %s" % r.choice(["0", "1", "2", "3", "5", "8", "13", "0.5", "1.5", "2.7"]))
    if r.random() < 0.2:
        parts.append("line-cap %s" % r.choice(["butt", "square", "round"]))
    if r.random() < 0.15:
        parts.append("line-pattern %s" % " ".join(str(r.choice([0, 1, 2, 3, 5, 9])) for _ in range(r.choice([1, 2, 4]))))
    if r.random() < 0.1:
        parts.append("line-pattern none")
    if r.random() < 0.3:
        parts.append("pen %s" % (colour(r) if r.random() < 0.8 else colour(r) + " " + colour(r)))
    if r.random() < 0.3:
        parts.append("fill-pen %s" % (colour(r) if r.random() < 0.8 else "none"))
    if r.random() < 0.05:
        parts.append("pen none")
    if r.random() < 0.1:
        parts.append(r.choice(["push", "pop", "reset"]))
    if r.random() < 0.15:
        parts.append(r.choice(["translate %s" % point(r, size), "rotate %d" % r.randrange(-180, 180),
                               "scale %s" % r.choice(["2", "0.5", "1.5", "3x1", "1x2"]),
                               "skew %d" % r.randrange(-30, 30)]))
    if r.random() < 0.05:
        parts.append("clip %s %dx%d" % (point(r, size), r.randrange(1, size), r.randrange(1, size)))
    if r.random() < 0.05:
        parts.append("anti-alias %s" % r.choice(["on", "off"]))
    shape = r.choice(["line", "line", "circle", "circle", "ellipse", "box", "polygon", "triangle", "arc", "curve",
                      "spline"])
    if shape == "line":
        parts.append("line " + " ".join(point(r, size) for _ in range(r.choice([2, 2, 2, 3, 5]))))
    elif shape == "circle":
        parts.append("circle %s %d" % (point(r, size), r.randrange(0, size // 2)))
    elif shape == "ellipse":
        parts.append("ellipse %s %dx%d" % (point(r, size), r.randrange(1, size), r.randrange(1, size)))
    elif shape == "box":
        parts.append("box %s %s" % (point(r, size), point(r, size)))
    elif shape == "polygon":
        parts.append("polygon " + " ".join(point(r, size) for _ in range(r.randrange(3, 9))))
    elif shape == "triangle":
        parts.append("triangle " + " ".join(point(r, size) for _ in range(3)))
    elif shape == "arc":
        parts.append("arc %s %d %d %d%s" % (point(r, size), r.randrange(1, size // 2), r.randrange(-360, 360),
                                            r.randrange(-360, 360), r.choice(["", " closed"])))
    elif shape == "curve":
        parts.append("curve " + " ".join(point(r, size) for _ in range(r.choice([3, 4, 6]))))
    else:
        parts.append("spline " + " ".join(point(r, size) for _ in range(r.randrange(3, 7))))
    return " ".join(parts)


def script(count, seed, out_dir):
    r = random.Random(seed)
    lines = []
    for i in range(count):
        size = r.choice([20, 40, 64, 100, 160])
        block = " ".join(command(r, size) for _ in range(r.randrange(1, 12)))
        out = os.path.join(out_dir, "%04d.png" % i)
        lines.append('attempt [save to file! "%s" draw %dx%d [color %s %s]]' % (out, size, size, colour(r), block))
    return "\n".join(lines)


def main():
    exe, out_dir = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".zv") as f:
        f.write("ZAVIK []\n" + script(count, seed, os.path.abspath(out_dir)) + "\n")
        f.flush()
        done = subprocess.run([exe, f.name], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("drawing failed: %s" % done.stderr.strip())
    print("%d files in %s" % (len([f for f in os.listdir(out_dir) if f.endswith(".png")]), out_dir))


if __name__ == "__main__":
    main()
