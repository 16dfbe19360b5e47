#!/usr/bin/env python3
"""launch and run as processes: what a launched interpreter receives (its argument vector read
from /proc, its environment, working folder, standard streams and open files), /quit, and the
single argument run hands to the desktop opener, with a stand-in opener first on PATH and with
none at all, and the opener taking the text when no process can be started. Every child ends
by itself; each wait is bounded.

Usage: os_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

BANNER = re.compile(rb"ZAVIK 2 clone -- [^\n]*\n")
# Quotes, a command separator, a command substitution and a pipe: a shell would act on each.
ODD = 'odd "name"; $(touch pwned) | x.zv'
# The launched script: records its argument vector, an inherited variable and its open files,
# writes a file and prints.
CHILD = b'''write %record.txt mold reduce [read/binary %/proc/self/cmdline get-env "ZV_MARK" read %/proc/self/fd/]
print "child ran"
'''
OPENER = '''#!/bin/sh
printf '%s\\0' "$@" > "$ZV_OPENED.tmp" && /bin/mv "$ZV_OPENED.tmp" "$ZV_OPENED"
'''


def wait_for(path, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.02)
    return False


def stand_in_opener(folder, present=True):
    """A folder for PATH holding the recording opener (or nothing), and the file it records to."""
    bin_dir = os.path.join(folder, "bin")
    os.mkdir(bin_dir)
    if present:
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write(OPENER)
        os.chmod(opener, stat.S_IRWXU)
    return bin_dir, os.path.join(folder, "opened")


def opened_with(opened):
    """The arguments the stand-in opener recorded, or None when it was not called."""
    if not wait_for(opened):
        return None
    return open(opened, "rb").read().decode("latin-1").split("\0")[:-1]


def run(exe, folder, code, env_extra=None):
    env = dict(os.environ)
    env.update(env_extra or {})
    # The output pipe closes only when the launched child has ended too, so this also waits for it.
    p = subprocess.run([exe, "--do", code], cwd=folder, env=env, capture_output=True, timeout=30)
    out = BANNER.sub(b"", p.stdout).decode("latin-1")
    return p.returncode, out, p.stderr.decode("latin-1")


def launch_cases(real_exe):
    def argv(*args):
        return "#{" + b"".join(a.encode() + b"\0" for a in (real_exe,) + args).hex().upper() + "}"
    fds = "[%0 %1 %2 %3/]"  # the standard streams and the listing's own folder: nothing of the parent's
    return [
        # (code, script names to create, parent output, child's record, files that must not exist)
        ('launch %child.zv print "parent"', ["child.zv"], "parent\nchild ran\n",
         "[%s none %s]" % (argv("-s", "child.zv"), fds), []),
        ('set-env "ZV_MARK" "from parent" launch/install "child.zv"', ["child.zv"], "child ran\n",
         '[%s "from parent" %s]' % (argv("-i", "-s", "child.zv"), fds), []),
        ('f: open %held.txt launch/uninstall/secure-cmd/link %child.zv http://x/', ["child.zv"], "child ran\n",
         "[%s none %s]" % (argv("-u", "-s", "child.zv"), fds), []),
        ('launch/quit %child.zv print "not reached"', ["child.zv"], "child ran\n",
         "[%s none %s]" % (argv("-s", "child.zv"), fds), []),
        # the text is one argument: none of its characters is syntax
        ('launch {%s}' % ODD, [ODD], "child ran\n", "[%s none %s]" % (argv("-s", ODD), fds), ["pwned"]),
        # a block gives its formed text; no length cap applies to the text
        ('launch [child.zv]', ["child.zv"], "child ran\n", "[%s none %s]" % (argv("-s", "child.zv"), fds), []),
        ('launch/as-is join "child.zv " head insert/dup copy "" "x" 5000', ["child.zv"], "child ran\n",
         "[%s none %s]" % (argv("-s", "child.zv", "x" * 5000), fds), []),
        # /as-is splits at blanks, keeping quoted blanks, and still runs no shell
        ('launch/as-is {child.zv "two  words" a"b c"d "" $(touch pwned);|}', ["child.zv"], "child ran\n",
         "[%s none %s]" % (argv("-s", "child.zv", "two  words", "ab cd", "", "$(touch", "pwned);|"), fds),
         ["pwned"]),
    ]


# (code, PATH has the stand-in opener, arguments it must receive or None for not called)
RUN_CASES = [
    ('run {%s}' % ODD, True, [ODD]),
    ('run/as http://127.0.0.1/a?b=1&c=2 ".txt"', True, ["http://127.0.0.1/a?b=1&c=2"]),
    ('run to-file "docs/read me.txt"', True, ["docs/read me.txt"]),
    ('probe run none', True, None),
    ('probe run %x.txt', False, None),
]


def check_fallback(exe):
    """When this executable cannot be started again (a copy of it whose execute bits the test
    takes away while it runs), the text, or the program's path when there is none, goes to the
    opener instead."""
    problems = []
    for code, want_out in (('launch %child.zv print "after"', "after\n"), ("launch none", "")):
        with tempfile.TemporaryDirectory() as folder:
            bin_dir, opened = stand_in_opener(folder)
            copy = os.path.join(folder, "zavik-copy")
            shutil.copy(exe, copy)
            env = dict(os.environ, PATH=bin_dir, ZV_OPENED=opened)
            p = subprocess.Popen([copy, "--do", "input " + code], cwd=folder, env=env, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            os.chmod(copy, stat.S_IRUSR | stat.S_IWUSR)  # even root cannot run a file without execute bits
            out, err = p.communicate(b"\n", timeout=30)
            out = BANNER.sub(b"", out).decode("latin-1")
            want = ["child.zv"] if want_out else [copy]
            if p.returncode != 0 or out != want_out or err:
                problems.append("%s: exit %d, output %r, errors %r" % (code, p.returncode, out, err))
            elif opened_with(opened) != want:
                problems.append("%s: the opener got %r, wanted %r" % (code, opened_with(opened), want))
    return problems


def main():
    exe = os.path.abspath(sys.argv[1])
    real_exe = os.path.realpath(exe)
    failures = 0
    total = 0
    for code, scripts, want_out, want_record, absent in launch_cases(real_exe):
        total += 1
        with tempfile.TemporaryDirectory() as folder:
            for name in scripts:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(CHILD)
            rc, out, err = run(exe, folder, code)
            record_path = os.path.join(folder, "record.txt")
            record = open(record_path).read() if wait_for(record_path) else None
            problems = []
            if rc != 0 or out != want_out or err:
                problems.append("exit %d, output %r, errors %r" % (rc, out, err))
            if record != want_record:
                problems.append("child recorded %r, wanted %r" % (record, want_record))
            problems += ["%s exists" % name for name in absent if os.path.exists(os.path.join(folder, name))]
            if problems:
                failures += 1
                print("FAIL %s: %s" % (code, "; ".join(problems)))
    for code, with_opener, want_args in RUN_CASES:
        total += 1
        with tempfile.TemporaryDirectory() as folder:
            bin_dir, opened = stand_in_opener(folder, with_opener)
            # PATH holds the stand-in alone, so a real opener on the machine is never found.
            rc, out, err = run(exe, folder, code, {"PATH": bin_dir, "ZV_OPENED": opened})
            want_out = "none\n" if code.startswith("probe") else ""
            problems = []
            if rc != 0 or out != want_out or err:
                problems.append("exit %d, output %r, errors %r" % (rc, out, err))
            if want_args is None:
                time.sleep(0.2)
                if os.path.exists(opened):
                    problems.append("the opener was called")
            elif opened_with(opened) != want_args:
                problems.append("the opener got %r, wanted %r" % (opened_with(opened), want_args))
            if os.path.exists(os.path.join(folder, "pwned")):
                problems.append("a shell ran the text")
            if problems:
                failures += 1
                print("FAIL %s: %s" % (code, "; ".join(problems)))
    total += 1
    problems = check_fallback(exe)
    if problems:
        failures += 1
        print("FAIL the opener in place of a process: %s" % "; ".join(problems))
    print("%d passed, %d failed" % (total - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
