#!/usr/bin/env python3
"""Time of the set operations benchmark at doubling block sizes.

Usage: bench/set_ops.py ZAVIK-EXECUTABLE. With hashed membership the time per element stays
about flat as the blocks double; a quadratic membership test would double it each time.
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best_of(cmd, runs=3):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        out = subprocess.run(cmd, capture_output=True, check=True).stdout.decode().strip()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, out


def main():
    exe = os.path.abspath(sys.argv[1])
    print("%10s %10s %16s  %s" % ("elements", "seconds", "microseconds/el", "result"))
    for n in (25000, 50000, 100000, 200000):
        seconds, out = best_of([exe, os.path.join(HERE, "set_ops.zv"), str(n)])
        print("%10d %10.3f %16.2f  %s" % (n, seconds, seconds * 1e6 / n, out))


if __name__ == "__main__":
    main()
