#!/usr/bin/env python3
"""The diagnostics switched on by the environment and written to standard error: the
not-defined line, the Z2_TRACE error trace and the Z2_SETTRACE line.

Usage: diagnostics_test.py ZAVIK-EXECUTABLE
"""
import os
import re
import subprocess
import sys

EXE = sys.argv[1]
failures = 0


def run(code, **env):
    full = dict(os.environ)
    full.update(env)
    p = subprocess.run([EXE, "--do", code], capture_output=True, env=full, timeout=30)
    out = p.stdout.decode("latin-1")
    banner = "ZAVIK 2 clone -- "
    if out.startswith(banner):
        out = out[out.index("\n") + 1:]  # the banner line every start writes
    return p.returncode, out, p.stderr.decode("latin-1")


def check(name, condition, detail):
    global failures
    if not condition:
        failures += 1
        print("FAIL %s: %s" % (name, detail))


# The not-defined line: position after the word, block length, whether the global context holds
# the name, and the molded values from six before to five after.
rc, out, err = run("x: 1 y: 2 nosuch z: 3")
check("not-defined line", "** not-defined 'nosuch' idx=5 len=7 root?=0 near: x: 1 y: 2 nosuch z: 3\n" in err, err)
check("script error line", "** Script error: not-defined nosuch \n" in err, err)
check("exit code after a script error", rc == 0, rc)

# The diagnostic is written even when try catches the error. (After start-up no context without
# parents is left to a script, so root?=1 cannot be shown from here.)
rc, out, err = run("try [nosuch-here] print 7")
check("not-defined inside try", "** not-defined 'nosuch-here' idx=1 len=1 root?=0 near: nosuch-here\n" in err, err)
check("try goes on", out == "7\n", out)

# A window clipped at both ends of a long block.
rc, out, err = run("a: 1 b: 2 c: 3 d: 4 missing e: 5 f: 6 g: 7 h: 8")
check("window", "idx=9 len=17 root?=0 near: 2 c: 3 d: 4 missing e: 5 f: 6 g: 7\n" in err, err)

# Z2_TRACE writes the trace line before unwinding, inside try as well.
rc, out, err = run("a: 1 try [1 / 0] print 2", Z2_TRACE="1")
check("trace line", "** error 'divide-by-zero  ' near: 1 / 0\n" in err, err)
check("trace leaves try working", out == "2\n", out)
rc, out, err = run("try [1 / 0]")
check("no trace without Z2_TRACE", "** error" not in err, err)

# Z2_SETTRACE names only three set-words.
rc, out, err = run("track: 5 other: 6", Z2_SETTRACE="")
check("settrace line", re.search(r"^SET track wc=\S+ Current=\S+ Root=\S+$", err, re.M), err)
check("settrace only for its names", "SET other" not in err, err)

# After the "** Script error" line, a second line names the file (or --do) and line of the
# evaluation position and shows that line of source: in a script with a header, inside a
# function's body, in a nested paren, and in a file run by do.
import tempfile
with tempfile.TemporaryDirectory(prefix="zavik-where-") as folder:
    def script(name, text):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path
    main = script("main.zv", 'ZAVIK [title: "t"]\nf: func [a] [\n    a * 2\n]\n\nx: 1\nprint f\n')
    p = subprocess.run([EXE, main], capture_output=True, timeout=30)
    err = p.stderr.decode()
    check("where in a function", err == "** Script error: cannot-use multiply unset!\n** at %s line 3: a * 2\n" % main, err)
    script("other.zv", "y: 1\nz: [\n  (1 + (2 + none))\n]\ndo z\n")
    rc, out, err = run("do %%%s" % os.path.join(folder, "other.zv"))
    check("where in a file run by do", err.endswith("** at %s line 3: (1 + (2 + none))\n" % os.path.join(folder, "other.zv")), err)
rc, out, err = run("x: 1\ny: 2 nosuch z: 3")
check("where in --do", err.endswith("** Script error: not-defined nosuch \n** at --do line 2: y: 2 nosuch z: 3\n"), err)
rc, out, err = run("try [1 / 0] print 7")
check("no where line without an error report", err == "", err)

# The collector's own warnings never reach standard error (here made to warn at every large
# allocation it would otherwise report only now and then).
rc, out, err = run("loop 3 [b: copy [] loop 2000000 [append b 1]] print length? b", GC_LARGE_ALLOC_WARN_INTERVAL="1")
check("no collector warnings", out == "2000000\n" and err == "", err[:200])

print("%d failed" % failures)
sys.exit(1 if failures else 0)
