#!/usr/bin/env python3
"""The console under a real terminal (a pseudo-terminal, so the line editor is in use) and
Ctrl-C: typed bytes reach the evaluator whole, an interrupt stops a runaway evaluation and the
prompt comes back, and an interrupted script run ends with the error report.

Usage: terminal_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import os
import pty
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import Tally  # noqa: E402

TALLY = Tally()
check = TALLY.check


class Terminal:
    """The interpreter's console on a pseudo-terminal."""

    def __init__(self, exe, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(exe, [exe], env)
        self.seen = b""

    def read_until(self, marker, seconds):
        """Output up to and including marker, or all that came within the time."""
        end = time.monotonic() + seconds
        while marker not in self.seen and time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                self.seen += chunk
        at = self.seen.find(marker)
        if at < 0:
            out, self.seen = self.seen, b""
            return out
        out, self.seen = self.seen[:at + len(marker)], self.seen[at + len(marker):]
        return out

    def type(self, data):
        os.write(self.fd, data)

    def close(self):
        self.type(b"\x04")
        end = time.monotonic() + 5
        while time.monotonic() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.05)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None


def check_console(exe):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LANG", "LC_"))}
    term = Terminal(exe, env)
    try:
        check("prompt", term.read_until(b">> ", 10).endswith(b">> "))
        # every byte typed passes through the line editor, in the "C" locale too
        typed = 'print "\u00fcn\u00ef \u20ac"'.encode()
        term.type(typed + b"\r")
        out = term.read_until(b">> ", 5)
        check("non-ASCII input", "\u00fcn\u00ef \u20ac\r\n".encode() in out.split(b"\r\n", 1)[-1], repr(out))
        # Ctrl-C stops a runaway loop with an error line; the console goes on
        term.type(b"n: 0 forever [n: n + 1]\r")
        time.sleep(0.3)
        term.type(b"\x03")
        out = term.read_until(b">> ", 5)
        check("interrupt", b"** Script error: interrupted" in out and out.endswith(b">> "), repr(out))
        term.type(b"print n > 0\r")
        out = term.read_until(b">> ", 5)
        check("after interrupt", b"\r\ntrue\r\n" in out, repr(out))
        # an interrupt does not reach past the evaluation it stopped: try does not catch it
        term.type(b"forever [try [n: n + 1]]\r")
        time.sleep(0.3)
        term.type(b"\x03")
        out = term.read_until(b">> ", 5)
        check("interrupt through try", b"** Script error: interrupted" in out, repr(out))
    finally:
        code = term.close()
    check("console ends at end of input", code == 0, "exit %r" % code)


def check_script_run(exe):
    p = subprocess.Popen([exe, "--do", "print {started} forever [wait 0.01]"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    line = p.stdout.readline()  # the banner
    line = p.stdout.readline()
    check("script started", line == b"started\n", repr(line))
    time.sleep(0.2)
    p.send_signal(signal.SIGINT)
    try:
        out, err = p.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        check("interrupted script ends", False, "still running after SIGINT")
        return
    # The interrupt stops whatever runs then: the script's own block (the report then names its
    # line) or the body of `forever`, a base-library function whose text is not a script's (no
    # line to name).
    report = b"** Script error: interrupted  \n"
    where = b"** at --do line 1: print {started} forever [wait 0.01]\n"
    check("interrupted script ends", p.returncode == 0 and err in (report, report + where),
          "exit %d, stderr %r" % (p.returncode, err))


def main():
    exe = sys.argv[1]
    check_console(exe)
    check_script_run(exe)
    return TALLY.report()


if __name__ == "__main__":
    sys.exit(main())
