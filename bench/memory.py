#!/usr/bin/env python3
"""Peak resident size of the churn benchmark at growing pass counts.

Usage: bench/memory.py ZAVIK-EXECUTABLE. A flat column means short-lived values are reclaimed.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def peak_kib(cmd):
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.execv(cmd[0], cmd)
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        sys.exit("failed: %s" % " ".join(cmd))
    return usage.ru_maxrss


def main():
    exe = os.path.abspath(sys.argv[1])
    print("%10s %14s" % ("passes", "peak RSS KiB"))
    with open(os.path.join(HERE, "churn.zv")) as f:
        text = f.read()
    with tempfile.TemporaryDirectory() as tmp:
        for n in (10000, 100000, 1000000):
            script = os.path.join(tmp, "churn-%d.zv" % n)
            with open(script, "w") as f:
                f.write(text.replace("PASSES", str(n)))
            print("%10d %14d" % (n, peak_kib([exe, script])))


if __name__ == "__main__":
    main()
