#!/usr/bin/env python3
"""Repainting a 400x300 window of 100 faces with a draw block, beside python3's tkinter drawing
the same scene, both on an Xvfb display this script starts and stops. Each side runs RUNS times;
the best time per frame is kept.

Usage: bench/view_repaint.py ZAVIK-EXECUTABLE [FRAMES]. Prints one line per side and the ratio.
"""
import os
import pty
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = 3


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        return proc, ":" + f.readline().strip()


def seconds_per_frame(cmd, env, frames):
    """Time between the program's "ready" and "done" lines, per frame. Its output goes to a
    terminal, so each line is written as soon as it is printed."""
    master, slave = pty.openpty()
    p = subprocess.Popen(cmd + [str(frames)], stdout=slave, env=dict(env, FRAMES=str(frames)))
    os.close(slave)
    out = os.fdopen(master, "r", errors="replace")
    try:
        start = None
        for line in out:
            if line.strip() == "ready":
                start = time.perf_counter()
            elif line.strip() == "done" and start is not None:
                return (time.perf_counter() - start) / frames
        sys.exit("failed: %s" % " ".join(cmd))
    finally:
        p.kill()
        p.wait()
        out.close()


def main():
    exe = os.path.abspath(sys.argv[1])
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    try:
        ours = min(seconds_per_frame([exe, os.path.join(HERE, "view_repaint.zv")], env, frames) for _ in range(RUNS))
        tk = min(seconds_per_frame(["python3", os.path.join(HERE, "view_repaint_tk.py")], env, frames)
                 for _ in range(RUNS))
    finally:
        xvfb.kill()
        xvfb.wait()
    print("zavik-view  %.3f ms per frame" % (ours * 1000))
    print("tkinter     %.3f ms per frame" % (tk * 1000))
    print("ratio       %.2f (below 1 is faster than tkinter)" % (ours / tk))


if __name__ == "__main__":
    main()
