#!/usr/bin/env python3
"""The window programs of examples/ (view-*.zv) under Xvfb, used as a person would: each starts,
shows its window, answers real clicks and keys (xdotool) and closes. Also an alert dismissed
with Return while a timer waits, the file requester cancelled and confirmed, and the script
requesters (request, confirm, request-text) answered from the keyboard. Starts its own
Xvfb and stops it (and every interpreter) by process id.

Usage: view_examples_test.py ZAVIK-EXECUTABLE [--screenshots FOLDER]
With --screenshots, each program's window is saved there as example-NAME.png (docs/ holds them).
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
sys.path.insert(0, os.path.join(HERE, "..", "view"))
import windows_xvfb_test as wx  # noqa: E402  (Xvfb, the interpreter, xdotool helpers)

check = wx.check
SHOTS = None


def click(env, window, x, y):
    wx.xdotool(env, "mousemove", "--window", window, str(x), str(y), "click", "1")
    time.sleep(0.15)


def key(env, *keys):
    wx.xdotool(env, "key", *keys)
    time.sleep(0.15)


def number_after(z, prefix, timeout=5.0):
    """The integer of the first output line that starts with prefix, or None."""
    end = time.time() + timeout
    while time.time() < end:
        z.read()
        for line in z.lines:
            if line.startswith(prefix):
                z.lines.remove(line)
                return int(line[len(prefix):].split()[0])
        time.sleep(0.02)
    print("  missing a line starting %r; seen %r" % (prefix, z.lines))
    return None


def shot(env, window, name):
    if SHOTS:
        time.sleep(0.3)
        subprocess.run(["import", "-window", window, os.path.join(SHOTS, "example-%s.png" % name)], env=env,
                       timeout=10, check=False)


class Program:
    """An example started from examples/, stopped by process id whatever happens."""

    def __init__(self, exe, name, env):
        self.env = env
        old = os.getcwd()
        os.chdir(EXAMPLES)
        try:
            self.z = wx.Interpreter(exe, name, env)
        finally:
            os.chdir(old)

    def __enter__(self):
        return self.z

    def __exit__(self, *exc):
        self.z.stop()


def close_window(env, display, window, z, what):
    wx.ask_to_close(display, window)
    check(what + " ends when its window is closed", z.ended())


def dialog(env, title):
    """The file chooser or message box with this title, with the keyboard focus."""
    d = wx.find_window(env, title)
    if d:
        time.sleep(0.4)
        wx.xdotool(env, "windowfocus", "--sync", d)
        time.sleep(0.2)
    return d


def run_calculator(exe, env, display):
    with Program(exe, "view-calculator.zv", env) as z:
        w = wx.find_window(env, "ZAVIK - Calculator")
        check("the calculator shows its window", w is not None)
        if not w:
            return
        time.sleep(0.3)
        keys = {"1": (42, 170), "2": (94, 170), "3": (146, 170), "0": (42, 214), "+": (198, 214), "=": (146, 214)}
        for k in "12+30=":
            click(env, w, *keys[k])
        check("the calculator computes 12 + 30", z.expect("= 42"))
        shot(env, w, "calculator")
        key(env, "Escape")
        click(env, w, *keys["3"])
        key(env, "Return")
        check("Escape clears and Return is =", z.expect("= 3"))
        close_window(env, display, w, z, "the calculator")


def run_clock(exe, env, display):
    with Program(exe, "view-clock.zv", env) as z:
        w = wx.find_window(env, "ZAVIK - Clock")
        check("the clock shows its window", w is not None)
        if not w:
            return
        time.sleep(1.2)
        shot(env, w, "clock")
        click(env, w, 110, 115)
        check("the clock's Quit button closes it", z.ended())


def run_text_viewer(exe, env, display, folder):
    note = os.path.join(folder, "note.txt")
    with open(note, "w") as f:
        f.write("A note for the text viewer.\nIts second line.\n")
    with Program(exe, "view-text-viewer.zv", env) as z:
        w = wx.find_window(env, "ZAVIK - Text viewer")
        check("the text viewer shows its window", w is not None)
        if not w:
            return
        time.sleep(0.3)
        click(env, w, 50, 32)
        check("Open shows the file requester", dialog(env, "Open a text file") is not None)
        key(env, "Escape")
        check("a cancelled requester gives none", z.expect("cancelled"))
        click(env, w, 50, 32)
        check("Open shows the file requester again", dialog(env, "Open a text file") is not None)
        wx.xdotool(env, "type", "--delay", "15", note)
        time.sleep(0.3)
        key(env, "Return")
        check("a confirmed requester gives the file, which is read", z.expect("opened note.txt"))
        shot(env, w, "text-viewer")
        click(env, w, 170, 32)
        check("the text viewer's Quit button closes it", z.ended())


def run_image_viewer(exe, env, display, folder):
    picture = os.path.join(folder, "squares.png")
    subprocess.run([exe, "--do", "save/png %%%s draw 64x48 [pen 200.40.40 fill-pen 200.40.40 box 0x0 31x23 "
                    "pen 40.160.60 fill-pen 40.160.60 box 32x24 63x47]" % picture], capture_output=True, timeout=10)
    with Program(exe, "view-image-viewer.zv", env) as z:
        w = wx.find_window(env, "ZAVIK - Image viewer")
        check("the image viewer shows its window", w is not None)
        if not w:
            return
        time.sleep(0.3)
        shot(env, w, "image-viewer")
        click(env, w, 50, 32)
        check("Open shows the image requester", dialog(env, "Open an image") is not None)
        wx.xdotool(env, "type", "--delay", "15", picture)
        time.sleep(0.3)
        key(env, "Return")
        check("the chosen image is loaded", z.expect("loaded 64x48"))
        shot(env, w, "image-viewer-loaded")
        close_window(env, display, w, z, "the image viewer")


def run_paint(exe, env, display):
    with Program(exe, "view-paint.zv", env) as z:
        w = wx.find_window(env, "ZAVIK - Paint")
        check("the paint program shows its window", w is not None)
        if not w:
            return
        time.sleep(0.3)
        click(env, w, 100, 32)  # Red
        wx.xdotool(env, "mousemove", "--window", w, "80", "120", "mousedown", "1")
        for x, y in ((140, 200), (220, 180), (300, 260), (380, 150)):
            wx.xdotool(env, "mousemove", "--window", w, str(x), str(y))
            time.sleep(0.05)
        wx.xdotool(env, "mouseup", "1")
        # The stroke's draw commands: pen, colour, line-width, width, line and its first point twice,
        # then a point for every move the canvas saw.
        stroke = number_after(z, "stroke ")
        check("a drag paints a stroke through the points it passed", stroke is not None and stroke >= 11)
        shot(env, w, "paint")
        close_window(env, display, w, z, "the paint program")


def run_form(exe, env, display):
    with Program(exe, "view-form.zv", env) as z:
        w = wx.find_window(env, "ZAVIK - Form")
        check("the form shows its window", w is not None)
        if not w:
            return
        time.sleep(0.3)
        click(env, w, 200, 63)
        wx.xdotool(env, "type", "--delay", "15", "Ada")
        click(env, w, 200, 95)
        wx.xdotool(env, "type", "--delay", "15", "ada@example.org")
        click(env, w, 110, 125)  # the newsletter check box
        click(env, w, 257, 157)  # Large
        click(env, w, 280, 189)  # the slider, three quarters along
        shot(env, w, "form")
        click(env, w, 125, 255)  # Send
        check("the form's values reach the script",
              z.expect('name: "Ada"') and z.expect('email: "ada@example.org"') and z.expect("news: true")
              and z.expect("size: large"))
        level = number_after(z, "level: ")
        check("the slider's value reaches the script", level is not None and 70 <= level <= 80)
        click(env, w, 180, 255)  # Quit
        check("the form's Quit button closes it", z.ended())


ALERT = r"""ZAVIK [Title: "Alert"]
; The first window's timer opens the alert; the second window's timer counts its time events.
ticks: 0
counter: layout [box 60x20 rate 20 feel [engage: func [f a e] [if a = 'time [ticks: ticks + 1]]]]
opener: layout [box 60x20 rate 2 feel [engage: func [f a e /local before] [
    if a = 'time [
        f/rate: none
        print either ticks > 0 ["ticking"] ["no ticks"]
        before: ticks
        alert "Time to stop"
        print join "ticks while open " ticks - before
        unview/all
    ]
]]]
view/new/offset counter 400x50
view/new opener
do-events
print "dismissed"
"""


def run_alert(exe, env, folder):
    script = os.path.join(folder, "alert.zv")
    with open(script, "w") as f:
        f.write(ALERT)
    z = wx.Interpreter(exe, script, env)
    try:
        check("a timer ticks before the alert", z.expect("ticking"))
        d = dialog(env, "ZAVIK/Doru")
        check("alert shows a message box captioned ZAVIK/Doru", d is not None)
        time.sleep(0.4)
        key(env, "Return")
        check("timers deliver no time events while the alert is open", z.expect("ticks while open 0"))
        check("Return dismisses the alert", z.expect("dismissed") and z.ended())
    finally:
        z.stop()


REQUESTS = r"""ZAVIK [Title: "Requests"]
print mold request "Save the changes?"
print mold confirm "Really?"
print mold request-text/default "abc"
"""


def run_requests(exe, env, folder):
    script = os.path.join(folder, "requests.zv")
    with open(script, "w") as f:
        f.write(REQUESTS)
    z = wx.Interpreter(exe, script, env)
    try:
        check("request shows its pop-up", dialog(env, "ZAVIK - Request") is not None)
        key(env, "Return")
        check("Return answers request with its first button, yes", z.expect("true"))
        check("confirm shows its pop-up", dialog(env, "ZAVIK - Request") is not None)
        key(env, "Escape")
        check("Escape closes confirm with false", z.expect("false"))
        check("request-text shows its pop-up", dialog(env, "ZAVIK - Request") is not None)
        wx.xdotool(env, "type", "--delay", "15", "typed")
        key(env, "Return")
        check("request-text gives the text typed into its field", z.expect('"typed"') and z.ended())
    finally:
        z.stop()


def main():
    global SHOTS
    exe = os.path.abspath(sys.argv[1])
    if "--screenshots" in sys.argv:
        SHOTS = os.path.abspath(sys.argv[sys.argv.index("--screenshots") + 1])
    xvfb, display = wx.start_xvfb()
    env = dict(os.environ, DISPLAY=display, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        with tempfile.TemporaryDirectory() as folder:
            run_calculator(exe, env, display)
            run_clock(exe, env, display)
            run_text_viewer(exe, env, display, folder)
            run_image_viewer(exe, env, display, folder)
            run_paint(exe, env, display)
            run_form(exe, env, display)
            run_alert(exe, env, folder)
            run_requests(exe, env, folder)
    finally:
        xvfb.kill()
        xvfb.wait()
    print("%d failures" % len(wx.FAILURES))
    return 1 if wx.FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
