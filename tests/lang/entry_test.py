#!/usr/bin/env python3
"""The command line, the console and start-up, seen from outside: each case runs the
interpreter with arguments, piped standard input and environment variables, and checks
standard output, standard error and the exit code.

Usage: entry_test.py ZAVIK-EXECUTABLE. Prints one line per failure; exits 0 when all pass.
"""
import os
import subprocess
import sys
import tempfile

BANNER = "ZAVIK 2 clone -- 2.7.8.3.1 (zozi20-2026-11-14)\n"
USAGE = ("Usage: zavik-view [options] [script]\n"
         "  -s file   run script\n"
         "  -q        quiet\n"
         "  --do code run code\n")
HELP_LINES = ("ZAVIK 2 clone -- help\n"
              "  help word        show information about a word\n"
              "  help             this message\n"
              "  Type  help print  to try it.\n")

EXE = None
TMP = tempfile.mkdtemp(prefix="zavik-entry-")
failures = []


def script(name, text):
    path = os.path.join(TMP, name)
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)
    return path


def run(args, stdin="", env=None):
    full_env = dict(os.environ)
    full_env.pop("Z2_SKIP_VIEW", None)
    full_env.pop("Z2_EXTRA_MODULE", None)
    full_env.update(env or {})
    p = subprocess.run([EXE] + args, input=stdin.encode("latin-1"), capture_output=True,
                       timeout=60, env=full_env, cwd=TMP)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def check(name, args, out=None, err=None, rc=0, stdin="", env=None, out_has=None, err_has=None):
    """out and err are exact texts (None: not checked); out_has and err_has are lists of texts
    that must occur in order."""
    got_rc, got_out, got_err = run(args, stdin, env)
    problems = []
    if got_rc != rc:
        problems.append("exit %d, expected %d" % (got_rc, rc))
    if out is not None and got_out != out:
        problems.append("stdout %r, expected %r" % (got_out, out))
    if err is not None and got_err != err:
        problems.append("stderr %r, expected %r" % (got_err, err))
    for stream, texts, got in (("stdout", out_has, got_out), ("stderr", err_has, got_err)):
        at = 0
        for text in texts or []:
            found = got.find(text, at)
            if found < 0:
                problems.append("%s lacks %r (after position %d): %r" % (stream, text, at, got[-400:]))
                break
            at = found + len(text)
    if problems:
        failures.append("%s: %s" % (name, "; ".join(problems)))


def command_line():
    hello = script("hello.zv", 'ZAVIK [Title: "Greeting"]\nprint "hello"\nprint system/script/title\n')
    check("no arguments runs the console", [], out=BANNER + ">> ", stdin="")
    check("--version", ["--version", "--do", "print 1"], out=BANNER + "ZAVIK/Doru 2.7.8.3.1 (zozi20-2026-11-14)\n")
    check("-v", ["-v"], out=BANNER + "ZAVIK/Doru 2.7.8.3.1 (zozi20-2026-11-14)\n")
    check("--help", ["--help"], out=BANNER + USAGE)
    check("-h", ["-h", "-v"], out=BANNER + USAGE)
    check("-q alone ends without a prompt", ["-q"], out=BANNER, err="", stdin="print 1\n")
    check("exhausted options end without a console", ["--quiet", "-x", "--dox"], out=BANNER, stdin="print 1\n")
    check("--do", ["--do", "print 1"], out=BANNER + "1\n", err="")
    check("--do drops a script header", ["--do", "zavik [Title: \"x\"] print 2"], out=BANNER + "2\n")
    check("--do error: trapped, exit 0", ["--do", "print 1 / 0 print 2"], out=BANNER,
          err="** Script error: divide-by-zero  \n** at --do line 1: print 1 / 0 print 2\n")
    check("--do as the last argument is ignored", ["--do"], out=BANNER, stdin="print 1\n")
    check("-s as the last argument is ignored", ["-s"], out=BANNER)
    check("a script with a header title", [hello], out=BANNER + "hello\nGreeting\n")
    check("an unknown option before the script", ["-z", hello], out=BANNER + "hello\nGreeting\n")
    check("arguments after the script are ignored", [hello, "--do", "print 3"], out=BANNER + "hello\nGreeting\n")
    dash = script("-dash.zv", "print \"dash\"\n")
    check("-s takes a path starting with -", ["-s", dash], out=BANNER + "dash\n")
    missing = os.path.join(TMP, "missing.zv")
    check("a missing script: untrapped cannot-open", [missing], out=BANNER,
          err="** Script error: cannot-open %s \n" % missing, rc=1)
    failing = script("failing.zv", "print 1\nundefined-word\nprint 2\n")
    check("a script error ends the script with exit 0", [failing], out=BANNER + "1\n", rc=0,
          err_has=["** not-defined 'undefined-word'", "** Script error: not-defined undefined-word \n"])
    untitled = script("untitled.zv", "ZAVIK [Title: some-word]\nprint system/script/title\nprobe system/script/header\n")
    check("a title that is a word leaves Untitled", [untitled], out=BANNER + "Untitled\n[Title: some-word]\n")
    plain = script("plain.zv", "probe system/script/header\nprint system/script/title\n")
    check("a script without a header keeps the standard header", [plain], out_has=["make object!", "Untitled\n"])
    check("options are not stored", ["--do", "probe words-of system/options probe system/options/args"],
          out=BANNER + "[boot home args script quiet]\nnone\n")
    quitting = script("quit.zv", "print 1\nquit\nprint 2\n")
    check("quit in a script ends at once with 0", [quitting], out=BANNER + "1\n")
    check("halt ends at once with 0", ["--do", "print 1 halt print 2"], out=BANNER + "1\n")
    check("quit/return still ends with 0", ["--do", "quit/return 3"], out=BANNER)


def console():
    check("echo rules", [], stdin='1 + 2\nprint "hi"\nnone\nx: none\n0\n\n"s"\n',
          out=BANNER + '>> == 3\n>> hi\n>> >> >> == 0\n>> >> == "s"\n>> ', err="")
    check("errors go to standard error and the console goes on", [], stdin="foo\n1\n",
          out=BANNER + ">> >> == 1\n>> ",
          err_has=["** not-defined 'foo' idx=1 len=1 root?=0 near: foo\n",
                   "** Script error: not-defined foo \n"])
    check("break and return at the prompt end only their line", [], stdin="break 5\nreturn 6\n7\n",
          out=BANNER + ">> >> >> == 7\n>> ")
    check("quit from the console", [], stdin="1\nquit\n2\n", out=BANNER + ">> == 1\n>> ")
    check("halt from the console", [], stdin="halt\n2\n", out=BANNER + ">> ")
    check("a console line with a script header", [], stdin="zavik [] 5\n", out=BANNER + ">> == 5\n>> ")
    check("unterminated block closes at the end of the line", [], stdin="[1 2\n3\n", out=BANNER + ">> == [1 2]\n>> == 3\n>> ")
    long_line = "print 1" + " " * 8200 + "print 2\n"
    check("lines longer than 8191 characters arrive in pieces", [], stdin=long_line,
          out=BANNER + ">> 1\n>> 2\n>> ")
    check("the last line may lack its line break", [], stdin="1 + 1", out=BANNER + ">> == 2\n>> ")


def boot():
    check("desktop runs: alert, unview and request-file are natives again", [],
          stdin="reduce [native? :alert native? :unview native? :request-file]\n",
          out=BANNER + ">> == [true true true]\n>> ")
    check("Z2_SKIP_VIEW keeps the Doru definitions", ["--do", "print [function? :alert function? :unview function? :request-file]"],
          env={"Z2_SKIP_VIEW": "1"}, out=BANNER + "true true true\n")
    check("round is the native with the table's refinements", ["--do", "print native? :round"], out=BANNER + "true\n")
    module = script("module.zv", 'ZAVIK []\nprint "module ran"\nmodule-word: 5\n')
    check("Z2_EXTRA_MODULE runs before the banner", ["--do", "print module-word"],
          env={"Z2_EXTRA_MODULE": module}, out="module ran\n" + BANNER + "5\n")
    bad = script("bad-module.zv", 'print "before"\n1 / 0\nprint "after"\n')
    check("an error in the extra module stops only the module", ["--do", "print 9"],
          env={"Z2_EXTRA_MODULE": bad}, out="before\n" + BANNER + "9\n",
          err="** module %s stopped: divide-by-zero  \n" % bad)
    missing = os.path.join(TMP, "no-module.zv")
    check("a missing extra module ends the process with 1", ["--do", "print 9"],
          env={"Z2_EXTRA_MODULE": missing}, out="", rc=1,
          err="** Script error: cannot-open %s \n" % missing)
    check("an empty Z2_EXTRA_MODULE is ignored", ["--do", "print 9"], env={"Z2_EXTRA_MODULE": ""}, out=BANNER + "9\n")
    check("help with no argument prints a usage text", [], stdin="help\n",
          out_has=[BANNER, ">> ", "HELP", ">> "])
    check("help of an undefined word", ["--do", "help no-such-word"], out_has=["no-such-word"])


def main():
    global EXE
    EXE = os.path.abspath(sys.argv[1])
    command_line()
    console()
    boot()
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
