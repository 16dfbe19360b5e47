#!/usr/bin/env python3
"""Runs each ```zavik block of docs/tour.md as a script, in a fresh temporary folder, and
compares what it prints with the ```output block that follows it; standard error must stay
empty.

Usage: tour_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import os
import re
import subprocess
import sys
import tempfile

TOUR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "tour.md")
PAIR = re.compile(r"```zavik\n(.*?)```\s*```output\n(.*?)```", re.S)


def main():
    exe = os.path.abspath(sys.argv[1])
    with open(TOUR, encoding="utf-8") as f:
        pairs = PAIR.findall(f.read())
    passed, failed = 0, 0
    for code, want in pairs:
        with tempfile.TemporaryDirectory(prefix="zavik-tour-") as folder:
            path = os.path.join(folder, "example.zv")
            with open(path, "w", encoding="utf-8") as f:
                f.write(code)
            p = subprocess.run([exe, "example.zv"], cwd=folder, capture_output=True, timeout=30)
            got = p.stdout.decode("utf-8", "replace").split("\n", 1)[-1]
            if p.returncode == 0 and got == want and not p.stderr:
                passed += 1
            else:
                failed += 1
                print("FAIL %r: got %r, stderr %r, expected %r" % (code.splitlines()[0], got, p.stderr[-200:], want))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
