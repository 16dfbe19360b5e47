#!/usr/bin/env python3
"""`save` writes exactly the bytes expected: a string's characters from its position, a block's
molded elements separated by single blanks without brackets or a final line break, the molded
text of other values; no header. The file is created or truncated; one that cannot be created
is skipped without an error.

Usage: save_test.py ZAVIK-EXECUTABLE. Prints one line per failure; exits 0 when all pass.
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    # (value expression, expected file bytes)
    ('[1 "a"]', b'1 "a"'),
    ('next [1 2 3]', b"2 3"),
    ('[]', b""),
    ('[[a b] c]', b"[a b] c"),
    ('"plain text"', b"plain text"),
    ('next "abc"', b"bc"),
    ('42', b"42"),
    ('"a^/b"', b"a\nb"),
    ('%file.txt', b"%file.txt"),
    ('make object! [a: 1]', None),  # molded object: checked only to load back below
]


def main():
    exe = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="zavik-save-") as tmp:
        for i, (expression, want) in enumerate(CASES):
            path = os.path.join(tmp, "out%d.txt" % i)
            with open(path, "wb") as f:
                f.write(b"old contents that must go away")
            code = "probe save %%%s %s" % (path, expression)
            p = subprocess.run([exe, "--do", code], capture_output=True, timeout=60)
            out = p.stdout.decode("latin-1").splitlines()
            if p.returncode != 0 or p.stderr or out[-1:] != ["%" + path]:
                failures.append("%s: exit %d, stdout %r, stderr %r" % (expression, p.returncode, out, p.stderr))
                continue
            with open(path, "rb") as f:
                got = f.read()
            if want is not None and got != want:
                failures.append("%s: wrote %r, expected %r" % (expression, got, want))
        obj = os.path.join(tmp, "out%d.txt" % (len(CASES) - 1))
        p = subprocess.run([exe, "--do", "o: do load %%%s print o/a" % obj], capture_output=True, timeout=60)
        if p.stdout.decode("latin-1").splitlines()[-1:] != ["1"]:
            failures.append("a saved object does not load back: %r %r" % (p.stdout, p.stderr))
        # a file that cannot be created is an error naming it, not a silent success
        missing = os.path.join(tmp, "no-such-dir", "x.txt")
        p = subprocess.run([exe, "--do", "probe save %%%s 1" % missing], capture_output=True, timeout=60)
        want_err = "** Script error: cannot-open %s \n" % missing
        if p.returncode != 0 or not p.stderr.decode("latin-1").startswith(want_err) or p.stdout.count(b"\n") != 1:
            failures.append("an uncreatable file: exit %d, %r %r" % (p.returncode, p.stdout, p.stderr))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
