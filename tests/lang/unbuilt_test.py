#!/usr/bin/env python3
"""The natives not built yet are exactly those listed in tests/lang/unbuilt.txt: list-unbuilt
(built beside the interpreter) prints every native table row whose routine no unit defines, so
a routine whose name is misspelt where it is defined, or a row naming a routine that is not
there, shows up here as an unexpected name.

Usage: unbuilt_test.py ZAVIK-EXECUTABLE. Prints the differences; exits 0 when there are none.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def expected_names():
    with open(os.path.join(HERE, "unbuilt.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    tool = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "list-unbuilt")
    printed = subprocess.run([tool], capture_output=True, text=True, check=True).stdout.split()
    expected = expected_names()
    if printed == expected:
        return 0
    for name in printed:
        if name not in expected:
            print("FAIL unbuilt: %s has no routine (misspelt, or not built) but is not in unbuilt.txt" % name)
    for name in expected:
        if name not in printed:
            print("FAIL unbuilt: %s is built now: remove it from tests/lang/unbuilt.txt" % name)
    if sorted(printed) == sorted(expected):
        print("FAIL unbuilt: same names, other order: keep unbuilt.txt in row order")
    return 1


if __name__ == "__main__":
    sys.exit(main())
