#!/usr/bin/env python3
"""The sound port's playing thread, seen from outside the process: on ALSA's null device a sound
of a minute is played by a worker thread (named zavik-sound) that close ends at once, and that
does not keep the process alive when the script ends while it plays. With no device at all,
playing is silent, reports nothing, and wait still waits for the sound's duration.

Usage: sound_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import glob
import os
import select
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NULL_DEVICE = os.path.join(HERE, "fixtures", "alsa-null.conf")
MINUTE = 'make object! [rate: 8000 channels: 1 bits: 8 data: head insert/dup #{} #{80} 480000]'
# Each `input` holds the script until the test has looked at its threads.
LIFECYCLE = '''p: open sound://
insert p %s
print ["playing" p/state]
input
close p
print ["closed" p/state]
input
insert open sound:// load %%minute.wav
print "again"
input
''' % MINUTE
SILENT = '''p: open sound://
insert p load %short.wav
print ["start" p/state]
wait p
print "end"
'''


def wave(seconds, rate=8000):
    data = b"\x80" * int(rate * seconds)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def sound_threads(pid):
    names = []
    for comm in glob.glob("/proc/%d/task/*/comm" % pid):
        try:
            names.append(open(comm).read().strip())
        except OSError:
            pass  # the thread ended while we looked
    return names.count("zavik-sound")


class Script:
    def __init__(self, exe, folder, code, alsa_config):
        path = os.path.join(folder, "script.zv")
        with open(path, "w") as f:
            f.write(code)
        env = dict(os.environ, ALSA_CONFIG_PATH=alsa_config)
        self.proc = subprocess.Popen([exe, path], cwd=folder, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.pending = b""
        self.line()  # the banner

    def line(self, seconds=20):
        """The next line of output, read unbuffered so that select sees what is still to come."""
        end = time.monotonic() + seconds
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.pending:
            ready, _, _ = select.select([fd], [], [], max(0, end - time.monotonic()))
            chunk = os.read(fd, 4096) if ready else b""
            if not chunk:
                return "(nothing within %ds)" % seconds
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def go_on(self):
        self.proc.stdin.write(b"\n")
        self.proc.stdin.flush()

    def finish(self, seconds):
        """Exit code and standard error once it ends, or None when it is still running."""
        try:
            self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None, ""
        return self.proc.returncode, self.proc.stderr.read().decode()


def check_lifecycle(exe, folder):
    problems = []
    s = Script(exe, folder, LIFECYCLE, NULL_DEVICE)
    # (the line the script prints, then how many playing threads it has while it waits)
    for want, threads in (("playing 60000", 1), ("closed none", 0), ("again", 1)):
        got = s.line()
        if got != want:
            problems.append("got %r where %r was due" % (got, want))
        elif sound_threads(s.proc.pid) != threads:
            problems.append("%d playing threads after %r" % (sound_threads(s.proc.pid), want))
        s.go_on()
    # The script ends 59 seconds before its sound would.
    rc, err = s.finish(10)
    if rc != 0 or err:
        problems.append("the end while playing: exit %r, errors %r" % (rc, err))
    return problems


def check_no_device(exe, folder):
    problems = []
    empty = os.path.join(folder, "empty.conf")
    open(empty, "w").close()
    s = Script(exe, folder, SILENT, empty)
    got = s.line()
    started = time.monotonic()
    if got != "start 300":
        problems.append("got %r" % got)
    got = s.line()
    waited = time.monotonic() - started
    if got != "end" or waited < 0.25:
        problems.append("got %r after %.2f s of wait" % (got, waited))
    rc, err = s.finish(10)
    if rc != 0 or err:
        problems.append("exit %r, errors %r" % (rc, err))
    return problems


def main():
    exe = os.path.abspath(sys.argv[1])
    failures = 0
    checks = [check_lifecycle, check_no_device]
    for check in checks:
        with tempfile.TemporaryDirectory() as folder:
            for name, seconds in (("minute.wav", 60), ("short.wav", 0.3)):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(wave(seconds))
            problems = check(exe, folder)
        if problems:
            failures += 1
            print("FAIL %s: %s" % (check.__name__, "; ".join(problems)))
    print("%d passed, %d failed" % (len(checks) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
