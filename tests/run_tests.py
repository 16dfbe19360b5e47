#!/usr/bin/env python3
"""Runs the script tests against a built interpreter.

Two kinds of test file live under tests/ (folders mirror the source folders):

*.cases -- one case per line, blank lines and lines starting with '#' ignored:
    CODE => MOLDED      the molded value of `do [CODE]` (printed by the interpreter itself)
    CODE -> OUTPUT      exactly this on standard output ('\\n' is a line break, '\\t' a tab)
    CODE !! ID          an error with this id reaches the top-level trap: the last
                        "** Script error: ..." line on standard error starts with ID
  A line may set environment variables for its case with a leading `ENV NAME=VALUE ;; `.

*.zv -- a script run as a file. Lines holding `; expect: TEXT` give the expected standard
  output lines in order; `; expect error: ID` expects the script to end with that error. A
  script with neither must simply exit with code 0.

Every test sees ZAVIK_FFI_TEST_LIBRARY, the path of the library the build makes from
tests/ffi/test_library.c beside the executable, whose folder is also on LD_LIBRARY_PATH.

The interpreter writes its banner line first on every start; the runner drops that line from
standard output before comparing (tests/lang/entry_test.py checks the banner itself).

Usage: run_tests.py ZAVIK-EXECUTABLE [FILTER]. Prints one line per failure and ends with
"N passed, N failed".
"""
import concurrent.futures
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 60
BANNER = re.compile(r"ZAVIK 2 clone -- [^\n]*\n")


def run(exe, args, env_extra=None, stdin=None):
    env = dict(os.environ)
    env.update(env_extra or {})
    p = subprocess.run([exe] + args, capture_output=True, timeout=TIMEOUT, env=env,
                       input=stdin or b"", cwd=ROOT)
    out = p.stdout.decode("latin-1")
    banner = BANNER.match(out)
    if banner:
        out = out[banner.end():]
    return p.returncode, out, p.stderr.decode("latin-1")


def unescape(text):
    return text.replace("\\n", "\n").replace("\\t", "\t")


CASE = re.compile(r"^(.*?)\s+(=>|->|!!)\s?(.*)$")


def check_case(exe, line):
    env = {}
    m = re.match(r"^ENV\s+(\S+?)=(\S*)\s*;;\s*(.*)$", line)
    while m:
        env[m.group(1)] = m.group(2)
        line = m.group(3)
        m = re.match(r"^ENV\s+(\S+?)=(\S*)\s*;;\s*(.*)$", line)
    m = CASE.match(line)
    if not m:
        return "malformed case"
    code, kind, expected = m.group(1), m.group(2), m.group(3)
    if kind == "=>":
        rc, out, err = run(exe, ["--do", "prin mold do [\n" + code + "\n]"], env)
        if rc != 0 or out != expected:
            return "got %r (exit %d) %s" % (out, rc, err.strip()[-300:])
    elif kind == "->":
        rc, out, err = run(exe, ["--do", code], env)
        if rc != 0 or out != unescape(expected):
            return "got %r (exit %d) %s" % (out, rc, err.strip()[-300:])
    else:
        rc, out, err = run(exe, ["--do", code], env)
        want = "** Script error: " + expected
        lines = [l for l in err.splitlines() if l.startswith("** Script error: ")]
        if not lines or not (lines[-1] + " ").startswith(want + " "):
            return "expected error %s, got exit %d, stderr %r" % (expected, rc, err.strip()[-300:])
    return None


def check_script(exe, path):
    with open(path, encoding="latin-1") as f:
        text = f.read()
    expected = re.findall(r";\s*expect:\s?(.*)$", text, re.M)
    error = re.findall(r";\s*expect error:\s*(\S+)", text)
    rc, out, err = run(exe, [path])
    got = out.splitlines()
    if error:
        if ("** Script error: " + error[0]) not in err:
            return "expected error %s, got exit %d: %s" % (error[0], rc, err.strip()[-300:])
    elif rc != 0:
        return "exit %d: %s" % (rc, err.strip()[-300:])
    if expected and got != expected:
        for i, (a, b) in enumerate(zip(got + [""] * len(expected), expected)):
            if a != b:
                return "line %d: expected %r, got %r" % (i + 1, b, a)
    return None


def collect(only):
    """Every test as (label, thunk) in file order."""
    tests = []
    for folder, _, files in sorted(os.walk(ROOT)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, ROOT)
            if only and only not in rel:
                continue
            if name.endswith(".cases"):
                with open(path, encoding="latin-1") as f:
                    for number, line in enumerate(f, 1):
                        line = line.rstrip("\n")
                        if line.strip() and not line.lstrip().startswith("#"):
                            tests.append(("%s:%d: %s" % (rel, number, line), ("case", line)))
            elif name.endswith(".zv") and "fixtures" not in rel:
                tests.append((rel, ("script", path)))
    return tests


def run_one(exe, test):
    kind, arg = test
    try:
        return check_case(exe, arg) if kind == "case" else check_script(exe, arg)
    except subprocess.TimeoutExpired:
        return "timed out"


def main():
    exe = os.path.abspath(sys.argv[1])
    build = os.path.dirname(exe)
    os.environ["ZAVIK_FFI_TEST_LIBRARY"] = os.path.join(build, "libzavik-ffi-test.so")
    os.environ["LD_LIBRARY_PATH"] = os.pathsep.join(filter(None, [build, os.environ.get("LD_LIBRARY_PATH")]))
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    tests = collect(only)
    # Cases are independent processes; run as many at once as there are cores.
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        problems = list(pool.map(lambda t: run_one(exe, t[1]), tests))
    failed = 0
    for (label, _), problem in zip(tests, problems):
        if problem:
            failed += 1
            print("FAIL %s\n     %s" % (label, problem))
    print("%d passed, %d failed" % (len(tests) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
