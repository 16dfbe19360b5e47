#!/usr/bin/env python3
"""CPU time of the set operations benchmark at doubling block sizes.

Usage: bench/set_ops.py ZAVIK-EXECUTABLE. The element count is written into a copy of
set_ops.zv. With hashed membership the time per element stays about flat as the blocks double;
a quadratic membership test would double it each time. CPU time (user + system of the child)
is reported, as the wall clock on a shared machine says little.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_seconds(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(cmd, capture_output=True, check=True).stdout.decode().strip()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), out


def main():
    exe = os.path.abspath(sys.argv[1])
    with open(os.path.join(HERE, "set_ops.zv")) as f:
        template = f.read()
    print("%10s %12s %16s  %s" % ("elements", "cpu seconds", "microseconds/el", "result"))
    for n in (25000, 50000, 100000, 200000, 400000):
        text = re.sub(r"(?m)^n: .*$", "n: %d" % n, template)
        with tempfile.NamedTemporaryFile("w", suffix=".zv", delete=False) as f:
            f.write(text)
        try:
            seconds, out = min(cpu_seconds([exe, f.name]) for _ in range(3))
        finally:
            os.unlink(f.name)
        print("%10d %12.3f %16.2f  %s" % (n, seconds, seconds * 1e6 / n, out))


if __name__ == "__main__":
    main()
