#!/usr/bin/env python3
"""Parsing a comma-separated text: parse against Python's regular expressions.

Run alone, it builds the same ~5 MB text as parse_csv.zv, ten times checks it against the row
pattern while counting the rows and summing the quantity column, and prints the same line. Run as `bench/parse_csv.py ZAVIK-EXECUTABLE`,
it times both programs (CPU time of the child, best of 5) and again with the matching left out,
so that start-up and building the text are subtracted, and prints the ratio of the matching
times. Build the interpreter in Release mode for a meaningful ratio.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROW = re.compile(rb"[0-9]+,[^,\n]+,([0-9]+),[0-9]+\n")


def build_text():
    seed = 12345
    rows = []
    for i in range(1, 1001):
        seed = (seed * 1103515245 + 12345) % 2147483648
        rows.append(b"%d,item-%d,%d,%d\n" % (i, seed % 997, seed % 100, seed % 100000))
    text = b"".join(rows)
    while len(text) < 5000000:
        text += text
    return text


def count(text):
    rows = total = 0
    for _ in range(10):
        covered = 0
        for m in ROW.finditer(text):
            rows += 1
            total += int(m.group(1))
            covered += m.end() - m.start()
        # Matches never overlap, so they cover the whole text exactly when nothing lies between.
        valid = "true" if covered == len(text) else "false"
    print("rows %d total %d valid %s" % (rows, total, valid))


def cpu_seconds(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(cmd, capture_output=True, check=True).stdout.decode().strip()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), out


def best(cmd, runs=5):
    return min(cpu_seconds(cmd) for _ in range(runs))


def compare(exe):
    script = os.path.join(HERE, "parse_csv.zv")
    with open(script) as f:
        without = re.sub(r"(?m)^parse-it: true$", "parse-it: false", f.read())
    with tempfile.NamedTemporaryFile("w", suffix=".zv", delete=False) as f:
        f.write(without)
    try:
        zv_all, zv_out = best([exe, script])
        zv_base, _ = best([exe, f.name])
    finally:
        os.unlink(f.name)
    py_all, py_out = best([sys.executable, __file__])
    py_base, _ = best([sys.executable, __file__, "--build-only"])
    zv, py = zv_all - zv_base, py_all - py_base
    print("%-8s %10s %10s %10s  %s" % ("", "total s", "base s", "match s", "result"))
    print("%-8s %10.3f %10.3f %10.3f  %s" % ("parse", zv_all, zv_base, zv, zv_out))
    print("%-8s %10.3f %10.3f %10.3f  %s" % ("re", py_all, py_base, py, py_out))
    print("same result: %s; parse / re = %.2f" % (zv_out == py_out, zv / py))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--build-only":
        build_text()
    elif len(sys.argv) > 1:
        compare(os.path.abspath(sys.argv[1]))
    else:
        count(build_text())


if __name__ == "__main__":
    main()
