#!/usr/bin/env python3
"""`help` of every row of the native table prints a usage line with the word and its
arguments. The rows are read from lang/native_table.cpp; one interpreter run asks help of each.

A row whose word start-up binds to something other than a function (the word `error` holds
the standard error prototype) is listed apart and must be one of the known ones.

Usage: help_test.py ZAVIK-EXECUTABLE. Prints one line per failure; exits 0 when all pass.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOT_FUNCTIONS = {"error"}


def row_names():
    with open(os.path.join(ROOT, "lang", "native_table.cpp"), encoding="latin-1") as f:
        text = f.read()
    table = text[text.index("native_table[NATIVE_COUNT] = {"):]
    # A row's spec is a string, or the name of one in lang/native_specs.h.
    names = re.findall(r'^\s*\{"([^"]+)",\s*("[^"]*"|SPEC_\w+),', table, re.M)
    assert len(names) == 330, len(names)
    # random/seed is reached only as the refinement of random; no word names it.
    return sorted({name for name, _ in names if "/" not in name})


def main():
    exe = os.path.abspath(sys.argv[1])
    names = row_names()
    code = "foreach name [%s] [\n" % " ".join(names) + """
        print ["###" name]
        either any-function? get/any in system/words name [do reduce ['help name]] [print "NOT-A-FUNCTION"]
    ]"""
    p = subprocess.run([exe, "--do", code], capture_output=True, timeout=120)
    out = p.stdout.decode("latin-1")
    failures = []
    if p.returncode != 0 or p.stderr:
        failures.append("exit %d, stderr %r" % (p.returncode, p.stderr.decode("latin-1")[-300:]))
    sections = dict(re.findall(r"^### (\S+)\n(.*?)(?=^### |\Z)", out, re.M | re.S))
    for name in names:
        section = sections.get(name)
        if section is None:
            failures.append("%s: no help output" % name)
        elif section.startswith("NOT-A-FUNCTION"):
            if name not in NOT_FUNCTIONS:
                failures.append("%s: not a function after start-up" % name)
        elif not re.search(r"^USAGE:\n\t%s(?: |\n)" % re.escape(name.upper()), section, re.M):
            failures.append("%s: no usage line in %r" % (name, section[:200]))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
