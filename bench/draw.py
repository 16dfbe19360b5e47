#!/usr/bin/env python3
"""Times the drawing workloads: 10,000 anti-aliased lines and 10,000 circle outlines into a
1000x1000 image, in ZAVIK (draw_lines.zv, draw_circles.zv) beside python3 with Pillow's
ImageDraw (draw_pil.py, not anti-aliased), pycairo (draw_cairo.py) and a C++ floor with cairo
(draw_cairo.cpp). The coordinates come from the same generator in every program.

Usage: bench/draw.py ZAVIK-EXECUTABLE [--runs N]. Prints the median and fastest wall time of
each, in seconds, and the ratio of ZAVIK's median to each peer's.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # the Debian python3, which has Pillow and pycairo


def wall(cmd, cwd):
    start = time.perf_counter()
    done = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0 or not done.stdout.strip().endswith("10000"):
        sys.exit("%s failed: %s" % (" ".join(cmd), done.stderr.strip()))
    return seconds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("zavik")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        floor = os.path.join(work, "draw-cairo")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "cairo"], capture_output=True, text=True,
                               check=True).stdout.split()
        subprocess.run(["g++", "-O2", "-o", floor, os.path.join(HERE, "draw_cairo.cpp")] + flags, check=True)
        rows = []
        for shape in ("lines", "circles"):
            # python3 runs with -P from an empty folder: bench/ holds files named like modules
            cmds = {
                "zavik": [os.path.abspath(args.zavik), os.path.join(HERE, "draw_%s.zv" % shape)],
                "pillow": [PYTHON, "-P", os.path.join(HERE, "draw_pil.py"), shape],
                "pycairo": [PYTHON, "-P", os.path.join(HERE, "draw_cairo.py"), shape],
                "c++ cairo": [floor, shape],
            }
            times = {name: [] for name in cmds}
            for _ in range(args.runs):
                for name, cmd in cmds.items():
                    times[name].append(wall(cmd, work))
            rows.append((shape, {name: (statistics.median(t), min(t)) for name, t in times.items()}))
    names = ["zavik", "pillow", "pycairo", "c++ cairo"]
    print("| workload | " + " | ".join(names) + " | zavik / pillow | zavik / c++ cairo |")
    print("|---" * (len(names) + 3) + "|")
    for shape, r in rows:
        cells = ["%.3f (%.3f)" % r[n] for n in names]
        print("| %s | %s | %.2f | %.2f |" % (shape, " | ".join(cells), r["zavik"][0] / r["pillow"][0],
                                             r["zavik"][0] / r["c++ cairo"][0]))


if __name__ == "__main__":
    main()
