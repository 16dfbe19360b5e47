#!/usr/bin/env python3
"""The fast paths (plans, the shortcuts of base functions, operators on integers and
conditionals the evaluator works out itself) against the tree walk alone: generated scripts run
once as they are and once with Z2_REFERENCE_WALK set, and the two runs must print the same
molded results, output and error ids, and end with the same exit code.

The scripts run short blocks many times while they change what the fast paths rely on: the
cells of the running block, the functions and operators its words name, the words a shortcut's
body looks up, the types of the values.

Usage: walk_reference_test.py ZAVIK-EXECUTABLE [--seconds N] [--seed N] [--keep DIR]
  With no option a fixed set of seeds runs (a few seconds). --seconds N runs fresh seeds until
  N seconds have passed; --keep DIR writes each differing script there. Prints one line per
  differing script; exits 0 when none differ.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import time

CASES_PER_SCRIPT = 24
FIXED_SEEDS = range(1, 101)
# A script that changes its own loop bodies may run forever; both runs then time out alike.
TIMEOUT = 20

VARIABLES = ["x", "y", "a", "b"]
# Besides these, each case has f and g (functions of one and two arguments), fib, small (a short
# block that `do small` walks again and again) and body (the block each pass does).
OPERATORS = ["+", "-", "*", "//", "=", "<", ">", "<=", ">=", "<>", "/"]
# Operators a case may rebind: each case saves and restores them (the harness uses none).
REBOUND = {"+": "op-add", "-": "op-sub", "*": "op-mul", "<": "op-lt", "=": "op-eq"}
# Words the shortcuts' bodies look up, rebound by some cases and restored after each.
GUARDED = ["tail", "insert", "head", "reduce", "form", "copy", "first", "next", "empty?", "series?"]


class Gen:
    def __init__(self, rng):
        self.r = rng

    def pick(self, items):
        return self.r.choice(items)

    def constant(self):
        return self.pick(["0", "1", "2", "3", "7", "-4", "12", "100", "9223372036854775807",
                          "-9223372036854775808", "1.5", "0.0", "2x3", '"ab"', '"x"', "#\"c\"", "none",
                          "true", "[1 2]", "'w", "3:00", "$2"])

    def small_int(self):
        return str(self.r.randint(-3, 12))

    def atom(self):
        k = self.r.random()
        if k < 0.35:
            return self.pick(VARIABLES)
        if k < 0.7:
            return self.small_int()
        if k < 0.8:
            return self.constant()
        if k < 0.9:
            return "(%s)" % self.expr(1)
        return self.pick(["f %s" % self.atom(), "g %s %s" % (self.atom(), self.atom()), "length? r",
                          "first [4 5]", ":x", "x/1", "index? r", "do small", "(fib 5)",
                          "length? copy/part \"abcd\" %s" % self.small_int(), "index? find/tail [1 2 3] 2"])

    def expr(self, depth=2):
        k = self.r.random()
        if depth <= 0 or k < 0.3:
            return self.atom()
        if k < 0.65:
            return "%s %s %s" % (self.atom(), self.pick(OPERATORS), self.atom())
        if k < 0.75:
            return "%s %s %s %s %s" % (self.atom(), self.pick(OPERATORS), self.atom(), self.pick(OPERATORS),
                                       self.atom())
        if k < 0.85:
            return "either %s [%s] [%s]" % (self.cond(), self.expr(depth - 1), self.expr(depth - 1))
        if k < 0.9:
            return "if %s [%s]" % (self.cond(), self.expr(depth - 1))
        if k < 0.95:
            return "unless %s [%s]" % (self.cond(), self.expr(depth - 1))
        return self.shortcut_call()

    def cond(self):
        return "%s %s %s" % (self.atom(), self.pick(["<", ">", "=", "<>", ">="]), self.atom())

    def shortcut_call(self):
        return self.pick([
            "append r %s" % self.atom(),
            "append/only r [%s]" % self.atom(),
            "append copy \"ab\" %s" % self.atom(),
            "join \"n\" %s" % self.atom(),
            "join [1] %s" % self.atom(),
            "repend r [%s %s]" % (self.atom(), self.atom()),
            "rejoin [%s \"-\" %s]" % (self.atom(), self.atom()),
            "rejoin []",
            "replace copy \"abcab\" \"a\" %s" % self.pick(['"xy"', '"a"', '#"z"', '""']),
            "replace/all copy \"abcab\" %s \"Q\"" % self.pick(['"ab"', '#"b"', '"zz"']),
            "replace/all/tail copy \"aaa\" \"a\" \"bb\"",
            "append s: copy \"q\" s",
        ])

    def mutation(self):
        k = self.r.randint(0, 15)
        if k == 0:
            return "poke body %d %s" % (self.r.randint(1, 8), self.pick(["'+", "'-", "'x", "1", "[y]", "'f"]))
        if k == 1:
            return "append body [%s]" % self.pick(["* 2", "x: x + 1", "+ 1", "f", "y"])
        if k == 2:
            return "insert at body %d [%s]" % (self.r.randint(1, 6), self.pick(["x: 0", "+ 3", "f 1", "(y)"]))
        if k == 3:
            return "remove at body %d" % self.r.randint(1, 6)
        if k == 4:
            op = self.pick(list(REBOUND))
            # Through set: some operator texts would not scan as set-words.
            return 'set to-word "%s" %s' % (op, self.pick([":-", ":+", ":*", ":op-lt", "func [p q] [0]", ":op-add"]))
        if k == 5:
            return "infix %s '%s" % (self.pick(['"+"', '"-"', '"<"']), self.pick(["subtract", "multiply", "add"]))
        if k == 6:
            return "f: %s" % self.pick(["func [a] [a * 2]", "func [a b] [a + b]", "does [5]", ":negate",
                                        "func [a] [append body [x] a]"])
        if k == 7:
            return "g: %s" % self.pick(["func [a] [a]", "func [a b] [a - b]", ":add", "func [a b] [f a]"])
        if k == 8:
            return "%s: %s" % (self.pick(VARIABLES), self.pick(["does [3]", "1.5", '"s"', "none", "[1]", ":f",
                                                                "2x2", "-1", "0"]))
        if k == 9:
            return "%s: %s" % (self.pick(GUARDED), self.pick(["func [s] [s]", "func [s v] [s]", "does [none]",
                                                              ":head", ":tail", ":next"]))
        if k == 10:
            return "poke second :f 1 %s" % self.pick(["'a", "1", "'x"])
        if k == 11:
            return "bind body make object! [x: 10]"
        if k == 12:
            return "change at body %d %s" % (self.r.randint(1, 6), self.pick(["'either", "'if", "[1]", "'x:"]))
        if k == 13:
            return "clear at body %d" % self.r.randint(2, 8)
        if k == 14:
            return self.pick(["x: func [a] [a + 1]", "poke small %d %s" % (self.r.randint(1, 3), self.pick(
                ["'*", "'y", "'f", "10", "'x:"])), "append small [+ 1]", "small/1: 'b", "clear small",
                "insert small [g 1]", "fib: func [n] [n]", "small: [x + y]"])
        return "set 'y %s" % self.atom()

    def statement(self):
        k = self.r.random()
        if k < 0.3:
            return "%s: %s" % (self.pick(VARIABLES), self.expr())
        if k < 0.45:
            return "append r %s" % self.expr()
        if k < 0.55:
            return "if %s [%s]" % (self.cond(), self.mutation())
        if k < 0.65:
            return "%s: %s %s: %s" % (self.pick(VARIABLES), self.atom(), self.pick(VARIABLES), self.atom())
        if k < 0.72:
            return "append r do [%s]" % self.expr(1)
        if k < 0.8:
            return "if n = %d [%s]" % (self.r.randint(1, 6), self.mutation())
        if k < 0.86:
            return self.shortcut_call()
        if k < 0.94:
            return self.other_statement()
        return self.expr()

    def other_statement(self):
        """Objects and paths, do and make (which gather their own arguments), conditionals with
        other than blocks, reduce and compose, a block that appends to itself once."""
        return self.pick([
            "o: make object! [x: %s f: func [a] [a + x]] append r o/f %s" % (self.atom(), self.atom()),
            "o: make object! [x: 1] o/x: %s append r o/x" % self.expr(1),
            "append r do :f %s" % self.atom(),
            "append r do func [a] [a * 2] %s" % self.atom(),
            "h: make function! [a] [a - 1] append r h %s" % self.atom(),
            "append r either %s %s %s" % (self.cond(), self.atom(), self.atom()),
            "append r if %s %s" % (self.cond(), self.atom()),
            "append/only r reduce [%s %s]" % (self.atom(), self.expr(1)),
            "append/only r compose [(%s) x]" % self.expr(1),
            "use [x] [x: %s append r x]" % self.atom(),
            "small/1: %s" % self.pick(["'x", "'y", "3", "'f"]),
            "append r all [%s %s]" % (self.cond(), self.atom()),
            "append r any [%s %s]" % (self.cond(), self.atom()),
            "infix \"+++\" 'add append r %s +++ %s" % (self.atom(), self.atom()),
            "append r case [%s [%s] true [%s]]" % (self.cond(), self.atom(), self.atom()),
        ])

    def body(self):
        return " ".join(self.statement() for _ in range(self.r.randint(1, 4)))

    def case(self):
        setup = "x: %s y: %s a: %s b: %s" % (self.small_int(), self.small_int(), self.atom() if self.r.random() < 0.2
                                             else self.small_int(), self.small_int())
        f = self.pick(["func [a] [a + 1]", "func [a] [either a < 2 [a] [a - 1]]", "func [a] [x + a]",
                       "func [a] [append r a]", "func [a] [(a) * 2]"])
        g = self.pick(["func [a b] [a * b]", "func [a b] [f a + b]", "func [a b] [either a > b [a] [b]]"])
        small = self.pick(["[x + y]", "[x]", "[f x]", "[g x y]", "[(f x) + (f y)]", "[x: x + 1 y: y * 2]",
                           "[either x < y [x] [y]]", "[if x > 2 [x - 2]]", "[x < 3]", "[a: b + 1]",
                           "[append r x]", "[x: (y) * 2]", "[(x) + 1]", "[7 // y]"])
        passes = self.r.randint(2, 8)
        run = self.pick([
            "loop %d [n: n + 1 do body]" % passes,
            "repeat i %d [n: n + 1 append r do body]" % passes,
            "while [n < %d] [n: n + 1 do body]" % passes,
            "foreach v [1 2 3 4] [n: n + 1 x: v do body]",
            "loop %d [n: n + 1 append r f n do body]" % passes,
        ])
        fib = "fib: func [n] [either n < 2 [n] [(fib n - 1) + (fib n - 2)]]"
        return "r: copy [] n: 0 %s f: %s g: %s %s small: %s body: [%s] %s reduce [r x y n]" % (
            setup, f, g, fib, small, self.body(), run)

    def script(self):
        lines = [
            "Z-GUARD-SAVE: reduce [%s]" % " ".join(":" + w for w in GUARDED),
            "%s" % " ".join('%s: get to-word "%s"' % (name, op) for op, name in REBOUND.items()),
            "run-case: func [code] [either error? set/any 'res try code [e: disarm res print [\"!!\" e/id either e/id = 'stack-overflow [\"\"] [mold e/near]]]"
            " [print [\"=>\" mold/all get/any 'res]]]",
        ]
        restore = " ".join('set to-word "%s" :%s' % (op, name) for op, name in REBOUND.items())
        restore += " " + " ".join("set '%s pick Z-GUARD-SAVE %d" % (w, i + 1) for i, w in enumerate(GUARDED))
        for _ in range(CASES_PER_SCRIPT):
            lines.append("run-case [%s]" % self.case())
            lines.append(restore)
        return "\n".join(lines) + "\n"


def run(exe, script, reference):
    env = dict(os.environ)
    env["Z2_LOOP_LIMIT"] = "100000"
    env.pop("Z2_REFERENCE_WALK", None)
    if reference:
        env["Z2_REFERENCE_WALK"] = "1"
    try:
        p = subprocess.run([exe, "--do", script], capture_output=True, timeout=TIMEOUT, env=env)
    except subprocess.TimeoutExpired:
        return "timeout", "", []
    if p.returncode == -9:
        # Killed for its memory (the sanitizer runs collect nothing): no result to compare.
        return "killed", "", []
    # Error lines, and what the sanitizers and the checked builds' own checks report.
    errors = [l for l in p.stderr.decode("latin-1").splitlines()
              if l.startswith("**") or "Sanitizer" in l or "runtime error" in l or "internal error" in l]
    return p.returncode, p.stdout.decode("latin-1"), errors


def first_difference(a, b):
    for i, (la, lb) in enumerate(zip(a.splitlines(), b.splitlines())):
        if la != lb:
            return "line %d: %r against the reference %r" % (i + 1, la[:200], lb[:200])
    return "lengths %d against the reference %d" % (len(a), len(b))


def check_seed(exe, seed):
    script = Gen(random.Random(seed)).script()
    fast = run(exe, script, False)
    ref = run(exe, script, True)
    if "killed" in (fast[0], ref[0]) or ref[0] == "timeout":
        # Nothing to compare: no result (killed for memory), or the reference walk, slower than
        # the fast paths, ran out of time where they finished. A fast run that times out where
        # the reference finishes is still a difference.
        return None
    faults = [l for l in fast[2] + ref[2] if not l.startswith("**")]
    if faults:
        return seed, script, "faults: %r" % faults[:3]
    if fast == ref:
        return None
    if fast[1] != ref[1]:
        what = first_difference(fast[1], ref[1])
    else:
        what = "exit %d %r against the reference exit %d %r" % (fast[0], fast[2][-2:], ref[0], ref[2][-2:])
    return seed, script, what


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--seconds", type=float, default=0)
    ap.add_argument("--seed", type=int)
    ap.add_argument("--keep")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    opts = ap.parse_args()
    exe = os.path.abspath(opts.exe)
    differing = 0
    ran = 0

    def report(found):
        nonlocal differing
        if not found:
            return
        differing += 1
        seed, script, what = found
        print("seed %d differs: %s" % (seed, what))
        if opts.keep:
            os.makedirs(opts.keep, exist_ok=True)
            with open(os.path.join(opts.keep, "seed%d.zv" % seed), "w") as f:
                f.write(script)

    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        if opts.seed is not None:
            seeds = [opts.seed]
        elif opts.seconds:
            seeds = None
        else:
            seeds = FIXED_SEEDS
        if seeds is not None:
            for found in pool.map(lambda s: check_seed(exe, s), seeds):
                ran += 1
                report(found)
        else:
            end = time.time() + opts.seconds
            seed = random.SystemRandom().randrange(1 << 30)
            while time.time() < end:
                batch = list(range(seed, seed + 4 * opts.jobs))
                seed += len(batch)
                for found in pool.map(lambda s: check_seed(exe, s), batch):
                    ran += 1
                    report(found)
    print("%d scripts, %d differ" % (ran, differing))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
