#!/usr/bin/env python3
"""Files, directories and file ports on real files: each case runs the interpreter in a fresh
temporary directory prepared with its fixture files, compares the probed output, and then checks
the bytes (or absence) of the files the case names.

Usage: files_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import os
import re
import subprocess
import sys
import tempfile
import time

BANNER = re.compile(rb"ZAVIK 2 clone -- [^\n]*\n")
DIR = object()  # fixture entry: an empty directory

TEXT = {"crlf.txt": b"one\r\ntwo\r\nthree"}
BINARY = {"bin.dat": bytes(range(256))}
TREE = {"d/a.txt": b"a", "d/sub/b.txt": b"bb", "d/empty": DIR}

# (fixtures, code, expected output lines, files afterwards: name -> bytes, or None for absent)
CASES = [
    # read: text unchanged, /lines strips the CR of CR LF, /binary, /part clipped to the file
    (TEXT, 'probe read %crlf.txt', ['"one^M^/two^M^/three"'], {}),
    (TEXT, 'probe read/lines %crlf.txt', ['["one" "two" "three"]'], {}),
    (TEXT, 'probe read/binary/part %crlf.txt 3', ['#{6F6E65}'], {}),
    (TEXT, 'probe read/part %crlf.txt 1000', ['"one^M^/two^M^/three"'], {}),
    (TEXT, 'probe read/part %crlf.txt 0 probe read/part %crlf.txt -5', ['""', '""'], {}),
    (TEXT, 'probe read/part %crlf.txt 2.5', ['"one^M^/two^M^/three"'], {}),
    (TEXT, 'probe read/lines/part %crlf.txt 6', ['["one" "t"]'], {}),
    (BINARY, 'b: read/binary %bin.dat probe reduce [length? b first b last b]', ['[256 0 255]'], {}),
    ({"empty.txt": b""}, 'probe read %empty.txt probe read/lines %empty.txt', ['""', '[]'], {}),
    ({"lf.txt": b"a\n\nb\n"}, 'probe read/lines %lf.txt', ['["a" "" "b"]'], {}),
    ({}, 'probe read %missing.txt probe read/binary %missing.txt', ['none', 'none'], {}),
    # a relative name resolves against system/script/path, not the working directory
    ({"d/x.txt": b"inner", "x.txt": b"outer"},
     'system/script/path: %d/ probe read %x.txt probe exists? %x.txt probe read %./x.txt',
     ['"inner"', 'true', '"inner"'], {}),
    ({"d/x.txt": b"inner"}, 'change-dir %d probe read %x.txt probe what-dir = clean-path %d/',
     ['"inner"', 'false'], {}),
    ({"d/x.txt": b"inner"}, 'in-dir %d [probe read %x.txt] probe exists? %x.txt', ['"inner"', 'false'], {}),
    # directories: a name ending in a slash lists it; without the slash it is an error
    (TREE, 'probe sort read %d/', ['[%a.txt %empty/ %sub/]'], {}),
    (TREE, 'probe sort read %d/empty/', ['[]'], {}),
    (TREE, 'e: disarm try [read %d] probe e/id probe e/arg1 = form clean-path %d', ['cannot-open', 'true'], {}),
    (TREE, 'probe read %nowhere/', ['none'], {}),
    (TREE, 'probe dir? %d probe dir? %d/ probe dir? %d/a.txt probe dir? %nowhere',
     ['true', 'true', 'false', 'false'], {}),
    (TREE, 'probe exists? %d/a.txt probe exists? %d/sub probe size? %d/sub/b.txt probe size? %none.txt',
     ['true', 'true', '2', 'none'], {}),
    # write: strings and binaries from their index, /part, other values molded, /append, /lines
    ({}, 'probe write %w.txt "hello"', ['%w.txt'], {"w.txt": b"hello"}),
    ({}, 'write %w.txt next next "hello"', [], {"w.txt": b"llo"}),
    ({}, 'write/part %w.txt "hello" 2', [], {"w.txt": b"he"}),
    ({}, 'write %w.bin next #{000102}', [], {"w.bin": b"\x01\x02"}),
    ({}, 'write/binary/part %w.bin #{00010203} 3', [], {"w.bin": b"\x00\x01\x02"}),
    ({}, 'write %w.txt 42', [], {"w.txt": b"42"}),
    ({}, 'write %w.txt [a "b" 3]', [], {"w.txt": b'[a "b" 3]'}),
    ({}, 'write %w.txt "a^M^/b"', [], {"w.txt": b"a\r\nb"}),
    ({"w.txt": b"old contents"}, 'write %w.txt "new"', [], {"w.txt": b"new"}),
    # a value nested too deeply to mold raises, as mold does, before the file is opened
    ({"w.txt": b"old contents"}, 'b: [] loop 20000 [b: reduce [b]] e: disarm try [write %w.txt b] probe e/id',
     ['stack-overflow'], {"w.txt": b"old contents"}),
    ({"w.txt": b"ab"}, 'write/append %w.txt "cd" write/append %w.txt 5', [], {"w.txt": b"abcd5"}),
    ({}, 'write/lines %w.txt ["a" "b" "c"]', [], {"w.txt": b"a\nb\nc\n"}),
    ({}, 'write/lines %w.txt next [1 "two" three]', [], {"w.txt": b"two\nthree\n"}),
    ({}, 'write/lines %w.txt "one"', [], {"w.txt": b"one\n"}),
    ({"w.txt": b"x\n"}, 'write/lines/append %w.txt ["y"]', [], {"w.txt": b"x\ny\n"}),
    ({}, 'probe write %nodir/w.txt "x"', ['none'], {"nodir": None}),
    (TREE, 'probe write %d/ "x"', ['none'], {}),
    ({}, 'system/script/path: %sub/ probe write %w.txt "x"', ['none'], {"w.txt": None}),
    # hostile names: spaces, non-ASCII bytes, a missing parent
    ({"a b.txt": b"spaced"}, 'probe read to file! "a b.txt" probe exists? to file! "a b.txt"', ['"spaced"', 'true'], {}),
    ({}, 'write to file! "x y z.txt" "1"', [], {"x y z.txt": b"1"}),
    ({"caf\u00e9 \u00fc.txt".encode().decode("latin-1"): b"utf"},
     'probe read to file! "caf^(C3)^(A9) ^(C3)^(BC).txt"', ['"utf"'], {}),
    ({}, 'f: to file! "^(E6)^(97)^(A5).txt" write f "x" probe size? f', ['1'], {"\u65e5.txt".encode().decode("latin-1"): b"x"}),
    ({}, 'probe exists? %missing/parent/x.txt probe size? %missing/parent/x.txt', ['false', 'none'], {}),
    # make-dir, /deep, delete of files and empty directories, rename
    ({}, 'probe make-dir %m probe dir? %m', ['%m', 'true'], {}),
    ({}, 'make-dir %m/n/o probe dir? %m', ['false'], {}),
    ({}, 'make-dir/deep %m/n/o/ probe dir? %m/n/o', ['true'], {}),
    ({}, 'make-dir/deep %m/n make-dir/deep %m/n probe dir? %m/n', ['true'], {}),
    (TREE, 'probe delete %d/a.txt probe exists? %d/a.txt', ['%d/a.txt', 'false'], {"d/a.txt": None}),
    # delete takes files; an empty directory goes only when named as one (with its slash)
    (TREE, 'delete %d/empty probe exists? %d/empty delete %d/empty/ probe exists? %d/empty', ['true', 'false'], {}),
    (TREE, 'delete %d/sub probe exists? %d/sub/b.txt', ['true'], {"d/sub/b.txt": b"bb"}),
    (TREE, 'probe delete %nothing.txt', ['%nothing.txt'], {}),
    (TREE, 'delete-dir %d probe exists? %d', ['false'], {"d": None}),
    ({"r.txt": b"r"}, 'probe rename %r.txt %s.txt', ['%r.txt'], {"r.txt": None, "s.txt": b"r"}),
    ({"r.txt": b"r"}, 'rename %r.txt "s.txt"', [], {"r.txt": b"r", "s.txt": None}),
    ({"r.txt": b"r"}, 'rename %none.txt %s.txt', [], {"r.txt": b"r", "s.txt": None}),
    # rename never replaces an existing file
    ({"r.txt": b"r", "s.txt": b"s"}, 'probe rename %r.txt %s.txt', ['%r.txt'], {"r.txt": b"r", "s.txt": b"s"}),
    # save: a write that did not happen raises cannot-open naming the file; nesting too deep to
    # mold raises before the file is touched
    ({}, 'probe save %s.txt [1 "a"]', ['%s.txt'], {"s.txt": b'1 "a"'}),
    ({}, 'e: disarm try [save %nodir/s.txt [1]] probe e/id probe e/arg1', ['cannot-open', '"./nodir/s.txt"'],
     {"nodir": None}),
    (TREE, 'e: disarm try [save %d [1]] probe e/id', ['cannot-open'], {}),
    ({}, 'e: disarm try [save %/dev/full [1 2 3]] probe e/id probe e/arg1', ['cannot-open', '"/dev/full"'], {}),
    ({"s.txt": b"old"}, 'b: [] loop 20000 [b: reduce [b]] e: disarm try [save %s.txt b] probe e/id',
     ['stack-overflow'], {"s.txt": b"old"}),
    # save, load and do resolve relative names against the active directory, as read does
    ({"d/x.txt": b"[1 2]"}, 'change-dir %d save %y.txt "3" probe read %y.txt probe load %x.txt',
     ['"3"', '[1 2]'], {"d/y.txt": b"3", "y.txt": None}),
    ({"d/s.zv": b"ZAVIK [] print 40 + 2"}, 'change-dir %d do %s.zv', ['42'], {}),
    # load of a directory lists it, named with or without its slash
    (TREE, 'probe sort load %d probe sort load %d/', ['[%a.txt %empty/ %sub/]', '[%a.txt %empty/ %sub/]'], {}),
    # /binary is tested before /lines
    (TEXT, 'probe read/binary/lines %crlf.txt', ['#{6F6E650D0A74776F0D0A7468726565}'], {}),
    # a write the system refuses is not counted in the port's size
    ({}, 'p: open/write %/dev/full write p "abc" probe p/size write p "de" probe p/size close p', ['0', '0'], {}),
    # file ports: fields and state
    ({"p.txt": b"0123456789"},
     'p: open %p.txt probe reduce [port? p p/scheme p/target p/status p/size p/state/flags p/state/func p/state/num]'
     ' probe p/path = dirize clean-path %.',
     ['[true file %p.txt file 10 515 1 2048]', 'true'], {}),
    ({"p.txt": b"0123456789"},
     'p: open %p.txt probe reduce [second p/state/misc (third p/state/misc) = form clean-path %p.txt p/state/inBuffer]',
     ['[3 true ""]'], {}),
    ({"p.txt": b"x"}, 'foreach p reduce [open/read %p.txt open/write %p.txt open/new %n.txt open/seek %p.txt'
     ' open/direct %p.txt open/read/write %p.txt] [prin [p/state/flags ""]]',
     ['513 514 523 524803 524803 515 '], {}),
    ({"d/p.txt": b"x"}, 'system/script/path: %d/ p: open %p.txt probe p/target probe p/size', ['%d/p.txt', '1'], {}),
    # file ports: reading as each mode gives it
    ({"p.txt": b"0123456789"}, 'p: open %p.txt probe read p', ['""'], {}),
    ({"p.txt": b"0123456789"},
     'p: open/read %p.txt probe read p probe read p probe read/part p 3 probe copy/part p 2 probe p/state/num',
     ['"0123456789"', '"0123456789"', '"012"', '"01"', '1'], {}),
    ({"p.txt": b"a\r\nb\n"}, 'p: open/read/lines %p.txt probe read p', ['["a" "b"]'], {}),
    ({"p.txt": b"0123456789"}, 'p: open/read/binary %p.txt probe read/part p 2', ['#{3031}'], {}),
    ({"p.txt": b"0123456789"},
     'p: open/seek %p.txt probe read/part p 3 probe read/part p 3 probe read/part p 10 probe read/part p 1 probe read p',
     ['#{303132}', '#{333435}', '#{36373839}', '#{}', '#{30313233343536373839}'], {}),
    ({"p.txt": b"0123456789"},
     'p: open/direct %p.txt probe read/part p 4 probe read p probe read p probe length? p',
     ['"0123"', '"456789"', '""', '0'], {}),
    ({"p.txt": b"0123456789"}, 'p: open/direct/binary %p.txt probe read p', ['#{30313233343536373839}'], {}),
    ({"p.txt": b"0123456789"}, 'p: open/new/read %p.txt probe read p probe p/size', ['""', '0'], {"p.txt": b""}),
    # file ports: writing at the position, sizes, read-io and write-io, close
    ({"p.txt": b"0123456789"}, 'p: open %p.txt insert p "ab" write p #"c" probe p/size close p',
     ['10'], {"p.txt": b"abc3456789"}),
    ({"p.txt": b"0123"}, 'p: open/read/write %p.txt write p "xy" probe reduce [p/size length? p] close p',
     ['[6 6]'], {"p.txt": b"0123xy"}),
    ({}, 'p: open/new/write %n.txt write p "one" write p [2] probe p/size close p probe p/size',
     ['6', '6'], {"n.txt": b"one[2]"}),
    ({}, 'p: open/new/lines %n.txt write p "a" write p "b^/" close p', [], {"n.txt": b"a\r\nb\n"}),
    ({"p.txt": b"0123456789"},
     'p: open/direct %p.txt b: copy "" probe read-io p b 4 probe read-io p b 100 probe b probe read-io p b 5',
     ['4', '6', '"0123456789"', '0'], {}),
    ({"p.txt": b"0123456789"},
     'p: open/direct %p.txt probe write-io p next "abc" 5 probe write-io p "z" 0 close p',
     ['2', '0'], {"p.txt": b"bc23456789"}),
    ({"p.txt": b"0123"}, 'p: open/direct %p.txt b: make binary! 4 read-io p b 2 probe b', ['#{3031}'], {}),
    ({"p.txt": b"0123"},
     'p: open/read %p.txt close p probe reduce [p/state/flags read p read-io p "" 1 close p] write p "x"',
     ['[1024 none 0 none]'], {"p.txt": b"0123"}),
    ({"p.txt": b"0123"}, 'p: open %p.txt close p probe same? p open p probe read p', ['true', 'none'], {}),
    ({"p.txt": b"x"}, 'p: open %p.txt probe query p probe query %p.txt', ['none', 'none'], {}),
    # the port opener: strings, blocks, objects and file urls name files too
    ({"p.txt": b"abc"}, 'probe read open/read "p.txt"', ['"abc"'], {}),
    ({"p.txt": b"abc"}, "probe read open/read [scheme: 'file target: %p.txt]", ['"abc"'], {}),
    ({"p.txt": b"abc"}, 'probe read open/read [target: "p.txt"]', ['"abc"'], {}),
    ({"p.txt": b"abc"}, 'probe read open/read make object! [scheme: \'file target: %p.txt]', ['"abc"'], {}),
    ({}, 'p: open %new.txt probe p/size', ['0'], {"new.txt": b""}),
    # opening what cannot be opened raises cannot-open with the local path
    ({}, 'e: disarm try [open %nodir/x.txt] probe e/id probe e/arg1', ['cannot-open', '"./nodir/x.txt"'], {}),
    (TREE, 'e: disarm try [open %d] probe e/id probe e/arg1', ['cannot-open', '"./d"'], {}),
    # wait on file ports: ready at once; the awake function is called with the port
    ({"p.txt": b"x"},
     'p: open %p.txt p/awake: func [port] [print ["awake" port/target]] probe same? p wait p'
     ' probe same? p wait [p 10] probe length? wait/all [p p]',
     ['awake p.txt', 'true', 'awake p.txt', 'true', 'awake p.txt', 'awake p.txt', '2'], {}),
    # base functions built on the file natives
    ({"x.txt": b"hello"}, 'more %x.txt', ['hello'], {}),
    ({"x.txt": b"hello"}, 'probe info? %x.txt probe info? %none.txt',
     ['make object! [', '    size: 5', '    date: none', "    type: 'file", ']', 'none'], {}),
    (TREE, 'list-dir %d', ['a.txt   empty/  sub/    '], {}),
    ({}, 'echo %echo.txt probe port? system/ports/echo echo none', ['true'], {"echo.txt": b""}),
]


def run(exe, code, cwd, stdin=b""):
    p = subprocess.run([exe, "--do", code], capture_output=True, timeout=60, cwd=cwd, input=stdin)
    out = BANNER.sub(b"", p.stdout, count=1)
    return p.returncode, out.decode("latin-1").splitlines(), p.stderr.decode("latin-1")


def prepare(root, fixtures):
    for name, content in fixtures.items():
        path = os.path.join(root, name.encode("latin-1"))
        if content is DIR:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


def check_files(root, files):
    problems = []
    for name, want in files.items():
        path = os.path.join(root, name.encode("latin-1"))
        if want is None:
            if os.path.exists(path):
                problems.append("%s should not exist" % name)
        elif not os.path.isfile(path):
            problems.append("%s is missing" % name)
        else:
            with open(path, "rb") as f:
                got = f.read()
            if got != want:
                problems.append("%s holds %r, expected %r" % (name, got, want))
    return problems


def check_cases(exe):
    failures = []
    for fixtures, code, want, files in CASES:
        with tempfile.TemporaryDirectory(prefix="zavik-files-") as root:
            prepare(root.encode(), fixtures)
            rc, out, err = run(exe, code, root)
            problems = check_files(root.encode(), files)
            if rc != 0 or out != want or err:
                problems.insert(0, "got %r (exit %d, stderr %r), expected %r" % (out, rc, err.strip()[-200:], want))
            if problems:
                failures.append("%s: %s" % (code, "; ".join(problems)))
    return failures


def check_large_read(exe):
    """A 5 MB file reads whole, quickly: ten reads take far less than a second each."""
    with tempfile.TemporaryDirectory(prefix="zavik-files-") as root:
        data = bytes((i * 7 + i // 251) % 256 for i in range(5 * 1024 * 1024))
        with open(os.path.join(root, "big.bin"), "wb") as f:
            f.write(data)
        code = ('n: 0 loop 10 [s: read %big.bin n: n + length? s] b: read/binary %big.bin '
                'print [n length? b pick b 1000001]')
        start = time.monotonic()
        rc, out, err = run(exe, code, root)
        elapsed = time.monotonic() - start
        want = "%d %d %d" % (10 * len(data), len(data), data[1000000])
        if rc != 0 or out != [want]:
            return ["large read: got %r (exit %d) %s, expected %s" % (out, rc, err[-200:], want)]
        if elapsed > 10:
            return ["large read: ten reads of 5 MB took %.1f s" % elapsed]
    return []


def check_console(exe):
    """The console port reads standard input a line at a time, line break kept; input drops it."""
    with tempfile.TemporaryDirectory(prefix="zavik-files-") as root:
        code = "c: open [scheme: 'console] probe read c probe input probe read c probe read c"
        rc, out, err = run(exe, code, root, stdin=b"first\nsecond\r\nlast")
        want = ['"first^/"', '"second"', '"last"', 'none']
        if rc != 0 or out != want:
            return ["console: got %r (exit %d) %s, expected %r" % (out, rc, err[-200:], want)]
    return []


def check_wait(exe):
    """wait sleeps for numbers, times and the sum of a block's durations."""
    failures = []
    with tempfile.TemporaryDirectory(prefix="zavik-files-") as root:
        start = time.monotonic()
        run(exe, "", root)
        base = time.monotonic() - start
        for code, seconds in [("wait 0.4", 0.4), ("wait 0:0:0.4", 0.4), ("wait [0.2 0:0:0.2]", 0.4),
                              ("wait make object! [__port: true state: 400]", 0.4)]:
            start = time.monotonic()
            rc, out, err = run(exe, code, root)
            elapsed = time.monotonic() - start
            if rc != 0 or elapsed < seconds or elapsed > base + seconds + 2:
                failures.append("%s: took %.2f s (start-up %.2f s, exit %d)" % (code, elapsed, base, rc))
    return failures


def main():
    exe = os.path.abspath(sys.argv[1])
    failures = check_cases(exe) + check_large_read(exe) + check_console(exe) + check_wait(exe)
    for f in failures:
        print("FAIL " + f)
    total = len(CASES) + 6  # the table, the large read, the console and four waits
    print("%d passed, %d failed" % (total - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
