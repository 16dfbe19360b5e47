#!/usr/bin/env python3
"""Counts the machine instructions each workload runs, under valgrind's callgrind.

Usage: bench/count.py [ZAVIK-EXECUTABLE] [--base OTHER-ZAVIK] [--only NAME,...] [--langs NAME,...]

The wall clock of a shared machine moves by a tenth or more from run to run; an instruction
count moves by well under a percent, so it is what tells whether a change to the evaluator or
the cell made a workload cheaper. Each program runs once, on the same files as bench/run.py, and
must end with the same result line as the others. --base counts a second ZAVIK build beside the
first and prints new/base; --langs adds peer interpreters (python3, tclsh, perl, lua5.4), whose
counts put the ratios of bench/run.py in instructions.

The collector's marker threads spin while they wait under valgrind, so ZAVIK runs with
GC_MARKERS=1 here. The sort workload now and then counts many times too many instructions in
the collector's search for free memory (see bench/README.md); run it again when it does.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import run

COUNT_LIMIT_SECONDS = 600


def count_once(cmd, workdir, zavik):
    """(instructions, last line of output) of one run of cmd under callgrind, or (None, why)."""
    env = dict(os.environ, GC_MARKERS="1") if zavik else None
    try:
        done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd, cwd=workdir,
                              stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=COUNT_LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    err = done.stderr.decode(errors="replace")
    found = re.search(r"Collected : (\d+)", err)
    if done.returncode != 0 or not found:
        return None, "failed (%d)" % done.returncode
    return int(found.group(1)), done.stdout.decode(errors="replace")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("zavik", nargs="?", default=os.path.join(run.ROOT, "build-release", "zavik-view"))
    ap.add_argument("--base", help="a second zavik-view to count beside the first")
    ap.add_argument("--only", help="comma-separated workloads")
    ap.add_argument("--langs", default="", help="comma-separated peer languages to count as well")
    args = ap.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("valgrind is not installed (./project.sh bench installs it)")

    zavik = os.path.abspath(args.zavik)
    base = os.path.abspath(args.base) if args.base else None
    workloads = args.only.split(",") if args.only else run.WORKLOADS
    keep = set(filter(None, args.langs.split(","))) | {"zavik", "base"}
    langs = [l for l in run.languages(zavik, base) if l.name in keep and l.program and l.suffix != ".cpp"]
    names = [l.name for l in langs]

    counts = {}
    with tempfile.TemporaryDirectory(prefix="zavik-count-") as workdir:
        if "csv" in workloads:
            run.write_csv(os.path.join(workdir, run.CSV_FILE))
        for w in workloads:
            lines = set()
            for lang in langs:
                cmd = lang.command(w, {})
                if not cmd:
                    continue
                n, out = count_once(cmd, workdir, lang.suffix == ".zv")
                counts[w, lang.name] = n if n is not None else out
                if n is not None:
                    lines.add(run.result_line(w, out))
            if len(lines) > 1:
                print("%s: the programs disagree: %s" % (w, " | ".join(sorted(lines))), file=sys.stderr)
            print("%-8s counted" % w, file=sys.stderr)

    print("Instructions, millions (callgrind, one run each)")
    head = "%-8s" % "workload" + "".join("%12s" % n for n in names)
    if base:
        head += "%10s" % "new/base"
    print(head)
    for w in workloads:
        cells = []
        for n in names:
            c = counts.get((w, n))
            cells.append("%12.2f" % (c / 1e6) if isinstance(c, int) else "%12s" % (c or "-"))
        line = "%-8s" % w + "".join(cells)
        z, b = counts.get((w, "zavik")), counts.get((w, "base"))
        if base:
            line += "%10s" % ("%.4f" % (z / b) if isinstance(z, int) and isinstance(b, int) else "-")
        print(line)


if __name__ == "__main__":
    main()
