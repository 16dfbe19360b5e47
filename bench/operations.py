#!/usr/bin/env python3
"""Counts the machine instructions one common operation costs, for one build or two side by side.

Usage: bench/operations.py ZAVIK-EXECUTABLE [OTHER-ZAVIK] [--only TEXT]

Each case runs one operation in a `loop` of many passes under valgrind's callgrind; the count of
the same loop around a plain literal is taken off, so what is left is the operation itself: the
lookup of its word, the gathering of its arguments, the call and the native's work. The
workloads of run.py time whole programs and natives.py times natives beside python3; this shows
which everyday operations cost more than their neighbours (a set-path twice a get-path, a call
through a path twice a call at a word), and with a second build, what a change to the evaluator
did to each of them. The counts repeat to within an instruction from run to run.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

SETUP = ('o: make object! [a: 1 c: 2 f: func [x] [x]] b: [1 2 3 4 5] f2: func [x y] [x] '
         's: "abc" x: 1 n: 0 blk: copy []')

# name, operation (run with SETUP done)
CASES = [
    ("literal", "5"),
    ("get-word", ":x"),
    ("paren", "(1)"),
    ("set-word and operator", "n: n + 1"),
    ("native, one argument", "not x"),
    ("length?", "length? b"),
    ("first", "first b"),
    ("pick", "pick b 2"),
    ("path into a block", "b/2"),
    ("path into an object", "o/a"),
    ("set-path into an object", "o/a: o/a + 1"),
    ("function, two arguments", "f2 1 2"),
    ("method through a path", "o/f 1"),
    ("append", "append clear blk 1"),
    ("append/only", "append/only clear blk 1"),
    ("if", "if x = 1 [2]"),
    ("either", "either x > 1 [1] [2]"),
    ("all", "all [x 1]"),
    ("switch", "switch x [1 [2] 3 [4]]"),
    ("case", "case [x > 2 [1] x = 1 [2]]"),
    ("while, one pass", "while [n < 0] [n: n + 1]"),
    ("foreach, five values", "foreach e b [e]"),
    ("find in a block", "find b 3"),
    ("select", "select b 3"),
    ("reduce", "reduce [x x]"),
    ("compose", "compose [(x) y]"),
    ("form", "form x"),
    ("copy a string", "copy s"),
    ("join", "join s s"),
    ("rejoin", "rejoin [s 1 s]"),
    ("make object", "make o [a: 3]"),
]
PASSES = 200000


def count(zavik, script, workdir):
    """Instructions of one run of zavik on script, under callgrind."""
    env = dict(os.environ, GC_MARKERS="1")
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", zavik, script],
                          cwd=workdir, capture_output=True, text=True, env=env)
    found = re.search(r"Collected : (\d+)", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit(f"{zavik} failed on {script}:\n{done.stderr[-2000:]}")
    return int(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zavik", nargs="+", help="one build, or two to compare (new first)")
    parser.add_argument("--only", help="the cases whose name holds this text")
    args = parser.parse_args()
    builds = [os.path.abspath(z) for z in args.zavik[:2]]
    with tempfile.TemporaryDirectory() as workdir:
        script = os.path.join(workdir, "case.zv")
        floor = {}
        labels = ["new", "base"] if len(builds) > 1 else ["zavik"]
        print("Instructions per operation (callgrind), the loop around a literal taken off")
        print(f"{'operation':28s}" + "".join(f"{label:>9s}" for label in labels) +
              ("  new/base" if len(builds) > 1 else ""))
        for name, operation in CASES:
            if args.only and args.only not in name and name != "literal":
                continue
            with open(script, "w") as f:
                f.write(f"ZAVIK []\n{SETUP}\nloop {PASSES} [{operation}]\n")
            costs = []
            for zavik in builds:
                total = count(zavik, script, workdir)
                floor.setdefault(zavik, total)  # the first case, a literal, is the floor
                costs.append((total - floor[zavik]) / PASSES)
            if name == "literal":
                continue
            line = f"{name:28s}" + "".join(f"{c:9.0f}" for c in costs)
            if len(costs) > 1 and costs[1] > 0:
                line += f"  {costs[0] / costs[1]:8.3f}"
            print(line)


if __name__ == "__main__":
    main()
