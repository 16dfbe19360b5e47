"""The repaint benchmark's scene in tkinter: a 400x300 canvas of 100 cells, each a filled
rectangle, a line and a filled circle, drawn again from nothing n times (argument 1, else 200).
Prints "ready" once the window is up and "done" after the last frame."""
import sys
import tkinter

n = int(sys.argv[1]) if len(sys.argv) > 1 else 200
root = tkinter.Tk()
root.title("repaint")
canvas = tkinter.Canvas(root, width=400, height=300, highlightthickness=0, background="white")
canvas.pack()
root.update()


def frame():
    canvas.delete("all")
    for i in range(100):
        x, y = i % 10 * 40, i // 10 * 30
        canvas.create_rectangle(x, y, x + 40, y + 30, fill="#fafaf0", width=0)
        canvas.create_line(x + 2, y + 2, x + 37, y + 27, fill="#0000a0")
        canvas.create_oval(x + 10, y + 5, x + 30, y + 25, fill="#c82828", outline="#0000a0")
    root.update()


print("ready", flush=True)
for _ in range(n):
    frame()
print("done", flush=True)
