#!/usr/bin/env python3
"""Real windows under Xvfb: a window's title and client size, a button's click, typing into a
field, a check box, a timer, resize and close requests, unview, and do-events returning when
the last window closes. Starts its own Xvfb and stops it (and the interpreter) by process id.

Usage: windows_xvfb_test.py ZAVIK-EXECUTABLE
"""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FAILURES = []


def check(what, ok):
    if not ok:
        FAILURES.append(what)
        print("FAIL:", what)


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    with os.fdopen(r, "rb") as f:
        while not number.endswith(b"\n"):
            c = f.read(1)
            if not c:
                break
            number += c
    return proc, ":" + number.decode().strip()


class Interpreter:
    """zavik-view running a script, its standard output read line by line with deadlines."""

    def __init__(self, exe, script, env):
        self.proc = subprocess.Popen([exe, script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.buffer = b""
        self.lines = []

    def read(self):
        try:
            chunk = self.proc.stdout.read()
        except BlockingIOError:
            chunk = None
        if chunk:
            self.buffer += chunk
            *done, self.buffer = self.buffer.split(b"\n")
            self.lines += [d.decode("latin-1") for d in done]

    def expect(self, line, timeout=5.0):
        end = time.time() + timeout
        while time.time() < end:
            self.read()
            if line in self.lines:
                self.lines.remove(line)
                return True
            time.sleep(0.02)
        print("  missing line %r; seen %r" % (line, self.lines))
        return False

    def ended(self, timeout=5.0):
        try:
            self.proc.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def xdotool(env, *args):
    return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=10).stdout


def find_window(env, title):
    out = subprocess.run(["timeout", "5", "xdotool", "search", "--sync", "--name", "^" + title + "$"], env=env,
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def geometry(env, window):
    out = xdotool(env, "getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def ask_to_close(display, window):
    """Sends WM_DELETE_WINDOW as a window manager does when the user clicks the close box."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    d = x11.XOpenDisplay(display.encode())
    e = ClientMessage()
    e.type = 33  # ClientMessage
    e.window = int(window)
    e.message_type = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.format = 32
    e.data[0] = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    e.data[1] = 0  # CurrentTime
    x11.XSendEvent(d, int(window), 0, 0, ctypes.byref(e))
    x11.XFlush(d)
    x11.XCloseDisplay(d)


DRIVE = r"""ZAVIK [Title: "drive"]
ticks: 0
closes: 0
win: make face [
    text: "Drive" size: 320x240 color: 200.220.255 offset: 50x50 options: [resize]
    feel: make face/feel [
        detect: func [face event] [
            if event/type = 'resize [print join "resize " event/offset]
            if event/type = 'close [
                closes: closes + 1
                print join "close " closes
                if closes = 1 [return none]
            ]
            event
        ]
    ]
    pane: reduce [
        make face [style: 'button text: "Go" offset: 10x10 size: 80x30 action: [print join "button " get-face fld]]
        fld: make face [style: 'field text: "" offset: 10x50 size: 150x24 feel: ctx-text/edit action: [print "enter"]]
        chk: make face [style: 'check text: "check" offset: 10x90 size: 100x24 data: false]
        make face [offset: 10x130 size: 100x40 color: 255.0.0 rate: 20
            feel: make face/feel [engage: func [f a e] [
                if a = 'time [ticks: ticks + 1 if ticks = 3 [print "ticked"]]
                if a = 'down [print join "down " e/offset]
                if a = 'up [print join "up " e/offset]
            ]]]
        make face [style: 'button text: "check?" offset: 200x10 size: 80x30 action: [print join "data " chk/data]]
    ]
]
view win
print "done"
"""

UNVIEW = r"""ZAVIK [Title: "unview"]
one: make face [text: "One" size: 200x100 offset: 10x10]
two: make face [text: "Two" size: 200x100 offset: 300x10 rate: 1
    feel: make face/feel [engage: func [f a e] [if a = 'time [print "closing" unview/all]]]]
view/new one
view/new two
do-events
print "done"
"""


def run_drive(exe, env, display, folder):
    script = os.path.join(folder, "drive.zv")
    with open(script, "w") as f:
        f.write(DRIVE)
    z = Interpreter(exe, script, env)
    try:
        w = find_window(env, "ZAVIK - Drive")
        check("the window appears with its title", w is not None)
        if not w:
            return
        check("the window has the face's position and client size", geometry(env, w) == (50, 50, 320, 240))
        check("a timer face ticks", z.expect("ticked"))
        xdotool(env, "mousemove", "--window", w, "50", "25", "click", "1")
        check("a click on a button runs its action", z.expect("button "))
        xdotool(env, "mousemove", "--window", w, "50", "62", "click", "1")
        time.sleep(0.2)
        xdotool(env, "type", "--delay", "20", "h\u00e9llo")
        xdotool(env, "key", "Return")
        check("Enter in a field runs its action", z.expect("enter"))
        xdotool(env, "mousemove", "--window", w, "50", "25", "click", "1")
        check("text typed into a field reaches get-face", z.expect("button h\u00e9llo"))
        xdotool(env, "mousemove", "--window", w, "20", "102", "click", "1")
        time.sleep(0.2)
        xdotool(env, "mousemove", "--window", w, "240", "25", "click", "1")
        check("a check box toggles its data", z.expect("data true"))
        xdotool(env, "mousemove", "--window", w, "30", "150", "click", "1")
        check("a press in a canvas reaches engage at the face's offset", z.expect("down 20x20") and z.expect("up 20x20"))
        xdotool(env, "click", "--repeat", "2", "--delay", "40", "1")
        check("a double click keeps its second press", all(z.expect(line) for line in ["down 20x20", "up 20x20"] * 2))
        xdotool(env, "windowsize", w, "400", "300")
        check("a resize arrives with the new client size", z.expect("resize 400x300"))
        ask_to_close(display, w)
        check("a close request reaches detect", z.expect("close 1"))
        time.sleep(0.3)
        check("a detect that returns none keeps the window", find_window(env, "ZAVIK - Drive") is not None)
        ask_to_close(display, w)
        check("the second close request closes it", z.expect("close 2"))
        check("do-events returns when the last window closes", z.expect("done") and z.ended())
    finally:
        z.stop()


def run_unview(exe, env, folder):
    script = os.path.join(folder, "unview.zv")
    with open(script, "w") as f:
        f.write(UNVIEW)
    z = Interpreter(exe, script, env)
    try:
        check("two windows open", find_window(env, "ZAVIK - One") and find_window(env, "ZAVIK - Two"))
        check("unview/all runs from a timer", z.expect("closing"))
        check("do-events returns after unview/all", z.expect("done") and z.ended())
        out = subprocess.run(["xdotool", "search", "--name", "^ZAVIK - "], env=env, capture_output=True, text=True)
        check("unview/all closed the windows", out.stdout.strip() == "")
    finally:
        z.stop()


def run_screen_comparison(exe, display):
    """The unit test that compares a canvas on screen with the headless painting of its face."""
    unit = os.path.join(os.path.dirname(exe), "unit-tests")
    if not os.path.exists(unit):
        print("windows_xvfb_test: no unit-tests beside the executable; screen comparison not run")
        return
    env = dict(os.environ, ZAVIK_TEST_DISPLAY=display)
    env.pop("DISPLAY", None)
    p = subprocess.run([unit, "--gtest_filter=WindowsOnScreen.*", "--gtest_brief=1"], env=env, capture_output=True,
                       text=True, timeout=60)
    if p.returncode != 0:
        print(p.stdout[-2000:], p.stderr[-2000:])
    check("a canvas on screen equals the headless painting of its face", p.returncode == 0)


def main():
    exe = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("windows_xvfb_test: %s is not installed (./project.sh installs it)" % tool)
            return 1
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        with tempfile.TemporaryDirectory() as folder:
            run_drive(exe, env, display, folder)
            run_unview(exe, env, folder)
        run_screen_comparison(exe, display)
    finally:
        xvfb.kill()
        xvfb.wait()
    print("windows_xvfb_test: %d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
