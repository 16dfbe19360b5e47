#!/usr/bin/env python3
"""Times common natives and base functions one call at a time, beside the same work in python3.

Usage: bench/natives.py [ZAVIK-EXECUTABLE] [--only TEXT]

Each case runs one operation N times in a loop: in ZAVIK as a whole process, from which the
same process with an empty loop is subtracted (best of three each), and in python3 with
timeit. It prints nanoseconds per call and their ratio. The workloads of bench/run.py measure
the evaluator; this looks for natives that are much slower than they need to be, such as a
search that looks at every byte twice or a change that moves the whole series at every step.
--only keeps the cases whose name holds TEXT.
"""
import argparse
import os
import subprocess
import sys
import time
import timeit

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

TEXT_1K = 'head insert/dup copy "" "abcdefghij" 100'
INTS_100 = 'copy [] repeat i 100 [append b i]'

# name, ZAVIK set-up, ZAVIK operation, calls, python set-up, python operation
CASES = [
    ("to-integer", 's: "12345"', 'to-integer s', 200000, 's = "12345"', 'int(s)'),
    ("form integer", 'i: 12345', 'form i', 200000, 'i = 12345', 'str(i)'),
    ("form decimal", 'd: 3.14159', 'form d', 200000, 'd = 3.14159', 'str(d)'),
    ("join", 'a: "abc" c: "def"', 'join a c', 200000, 'a = "abc"; c = "def"', 'a + c'),
    ("rejoin", 'a: "x" c: 1', 'rejoin [a c a]', 200000, 'a = "x"; c = 1', 'a + str(c) + a'),
    ("uppercase 100", 's: head insert/dup copy "" "abcdefghij" 10', 'uppercase copy s', 100000,
     's = "abcdefghij" * 10', 's.upper()'),
    ("trim", 's: "   hello world   "', 'trim copy s', 200000, 's = "   hello world   "', 's.strip()'),
    ("find text 1k", 's: ' + TEXT_1K, 'find s "xyz"', 100000, 's = "abcdefghij" * 100', 's.lower().find("xyz")'),
    ("find block 1k", 'b: copy [] repeat i 1000 [append b i]', 'find b 999', 100000,
     'b = list(range(1, 1001))', 'b.index(999)'),
    ("select block", 'b: copy [] repeat i 100 [append b reduce [i i * 2]]', 'select b 99', 100000,
     'b = [x for i in range(1, 101) for x in (i, i * 2)]', 'b[b.index(99) + 1]'),
    ("copy block 100", 'b: ' + INTS_100, 'copy b', 100000, 'b = list(range(100))', 'b[:]'),
    ("sort block 100", 'b: copy [] repeat i 100 [append b 101 - i]', 'sort copy b', 20000,
     'b = list(range(100, 0, -1))', 'sorted(b)'),
    ("mold block 100", 'b: ' + INTS_100, 'mold b', 20000, 'b = list(range(100))', 'repr(b)'),
    ("load 100 ints", 'b: ' + INTS_100 + ' t: mold b', 'load t', 20000, 't = repr(list(range(100)))',
     '[int(x) for x in t[1:-1].split(", ")]'),
    ("replace/all", 's: head insert/dup copy "" "a,b," 50', 'replace/all copy s "," ", "', 50000,
     's = "a,b," * 50', 's.replace(",", ", ")'),
    ("split 100", 's: head insert/dup copy "" "ab," 100', 'split s #","', 50000, 's = "ab," * 100', 's.split(",")'),
    ("parse/all split", 's: head insert/dup copy "" "ab," 100', 'parse/all s ","', 50000, 's = "ab," * 100',
     's.split(",")'),
    ("checksum md5", 's: ' + TEXT_1K, "checksum/method s 'md5", 50000,
     'import hashlib; s = b"abcdefghij" * 100', 'hashlib.md5(s).digest()'),
    ("enbase", 's: ' + TEXT_1K, 'enbase s', 50000, 'import base64; s = b"abcdefghij" * 100', 'base64.b64encode(s)'),
    ("make object", 'p: make object! [a: 1 c: 2 d: 3]', 'make p [a: 5]', 100000,
     'class P:\n    def __init__(self): self.a = 1; self.c = 2; self.d = 3', 'P().__dict__.update(a=5)'),
    ("function call", 'f: func [a c] [a]', 'f 1 2', 500000, 'def f(a, c): return a', 'f(1, 2)'),
    ("reduce", 'a: 1 c: 2', 'reduce [a c a c]', 200000, 'a = 1; c = 2', '[a, c, a, c]'),
    ("foreach 100", 'b: ' + INTS_100, 'foreach x b []', 20000, 'b = list(range(100))', 'for x in b: pass'),
    ("unique 100", 'b: copy [] repeat i 100 [append b i // 10]', 'unique b', 20000,
     'b = [i % 10 for i in range(100)]', 'list(dict.fromkeys(b))'),
    ("to-block text", 's: "a b c 1 2 3"', 'to-block s', 100000, 's = "a b c 1 2 3"', 's.split()'),
    ("form block", 'b: [1 2 3 "a" c]', 'form b', 100000, 'b = [1, 2, 3, "a", "c"]', '" ".join(map(str, b))'),
    ("copy/part text", 's: "hello world"', 'copy/part s 5', 200000, 's = "hello world"', 's[:5]'),
    ("append block", 'b: copy []', 'append b 1', 500000, 'b = []', 'b.append(1)'),
    ("object path", 'o: make object! [a: 1]', 'o/a', 500000, 'class O: a = 1\no = O()', 'o.a'),
    ("set object path", 'o: make object! [a: 1]', 'o/a: 2', 500000, 'class O: a = 1\no = O()', 'o.a = 2'),
]


def zavik_seconds(zavik, code):
    """Best of three whole-process times of one program, or None when it fails."""
    best = None
    for _ in range(3):
        start = time.perf_counter()
        done = subprocess.run([zavik, "--do", code], capture_output=True, text=True)
        seconds = time.perf_counter() - start
        if done.returncode != 0 or "**" in done.stdout:
            print("failed: %s\n%s" % (code, done.stdout[-300:]), file=sys.stderr)
            return None
        best = seconds if best is None else min(best, seconds)
    return best


def zavik_ns(zavik, setup, operation, calls):
    empty = zavik_seconds(zavik, "%s loop %d []" % (setup, calls))
    full = zavik_seconds(zavik, "%s loop %d [%s]" % (setup, calls, operation))
    if empty is None or full is None:
        return None
    return max(full - empty, 0.0) / calls * 1e9


def python_ns(setup, operation, calls):
    return min(timeit.repeat(operation, setup=setup, number=calls, repeat=3)) / calls * 1e9


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("zavik", nargs="?", default=os.path.join(ROOT, "build-release", "zavik-view"))
    ap.add_argument("--only", default="", help="keep the cases whose name holds this text")
    args = ap.parse_args()
    zavik = os.path.abspath(args.zavik)
    if not os.access(zavik, os.X_OK):
        sys.exit("no executable at %s (build it first, or ./project.sh bench)" % zavik)

    print("%-18s %12s %12s %8s" % ("case", "zavik ns", "python3 ns", "ratio"))
    for name, setup, operation, calls, py_setup, py_operation in CASES:
        if args.only not in name:
            continue
        z = zavik_ns(zavik, setup, operation, calls)
        p = python_ns(py_setup, py_operation, calls)
        ratio = "%.2f" % (z / p) if z is not None and p > 0 else "-"
        print("%-18s %12s %12.0f %8s" % (name, "%.0f" % z if z is not None else "failed", p, ratio))


if __name__ == "__main__":
    main()
