#!/usr/bin/env python3
"""Start-up time: booting the whole environment and running an empty --do, beside the start-up
of the interpreters users would pick instead. Each command runs RUNS times; the best wall time
and the best CPU time (user + system, which a loaded machine disturbs less) are kept.

Usage: bench/startup.py ZAVIK-EXECUTABLE [RUNS]. Prints one line per command and the ratios.
"""
import os
import shutil
import sys
import time

RUNS = 30


def best_times(cmd, runs):
    """Best wall and best CPU seconds of running cmd with its output discarded."""
    best_wall = best_cpu = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)
            os.dup2(devnull, 2)
            os.execvp(cmd[0], cmd)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit("failed: %s" % " ".join(cmd))
        best_wall = min(best_wall, wall)
        best_cpu = min(best_cpu, usage.ru_utime + usage.ru_stime)
    return best_wall, best_cpu


def main():
    exe = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else RUNS
    commands = [("zavik-view --do \"\"", [exe, "--do", ""])]
    for name, cmd in (("python3 -c pass", ["python3", "-c", "pass"]),
                      ("python3 -S -c pass", ["python3", "-S", "-c", "pass"]),
                      ("perl -e 1", ["perl", "-e", "1"])):
        if shutil.which(cmd[0]):
            commands.append((name, cmd))
    results = [(name, *best_times(cmd, runs)) for name, cmd in commands]
    print("%-22s %10s %10s" % ("command", "wall ms", "cpu ms"))
    for name, wall, cpu in results:
        print("%-22s %10.1f %10.1f" % (name, wall * 1000, cpu * 1000))
    _, zavik_wall, zavik_cpu = results[0]
    for name, wall, cpu in results[1:]:
        print("zavik / %-14s wall %.2f  cpu %.2f" % (name, zavik_wall / wall, zavik_cpu / cpu))


if __name__ == "__main__":
    main()
