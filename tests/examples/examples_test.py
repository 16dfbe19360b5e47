#!/usr/bin/env python3
"""Runs every console script of examples/ (not the window programs, view-*.zv) from that folder and compares its standard output (the banner
line dropped) with tests/examples/NAME.out; standard error must stay empty.

Usage: examples_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")


def main():
    exe = os.path.abspath(sys.argv[1])
    passed, failed = 0, 0
    for script in sorted(glob.glob(os.path.join(EXAMPLES, "*.zv"))):
        if os.path.basename(script).startswith("view-"):
            continue  # window programs: tests/examples/view_examples_test.py runs them under Xvfb
        name = os.path.splitext(os.path.basename(script))[0]
        with open(os.path.join(HERE, name + ".out"), "rb") as f:
            want = f.read()
        p = subprocess.run([exe, os.path.basename(script)], cwd=EXAMPLES, capture_output=True, timeout=60)
        got = p.stdout.split(b"\n", 1)[1] if b"\n" in p.stdout else b""
        if p.returncode == 0 and got == want and not p.stderr:
            passed += 1
        else:
            failed += 1
            print("FAIL %s: exit %d, stderr %r, output %r, expected %r" % (name, p.returncode, p.stderr[-200:], got, want))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
