# 10,000 lines or circle outlines into a 1000x1000 image with Pillow's ImageDraw (which does not
# anti-alias). Usage: draw_pil.py lines|circles
import sys

from PIL import Image, ImageDraw

s = 1
def rnd():
    global s
    s = (s * 1103515245 + 12345) % 2147483648
    return s % 1000

img = Image.new("RGB", (1000, 1000))
d = ImageDraw.Draw(img)
for _ in range(10000):
    if sys.argv[1] == "circles":
        x, y = rnd(), rnd()
        r = 5 + rnd() % 50
        d.ellipse([x - r, y - r, x + r, y + r], outline=(255, 255, 255), width=1)
    else:
        x0, y0, x1, y1 = rnd(), rnd(), rnd(), rnd()
        d.line([(x0, y0), (x1, y1)], fill=(255, 255, 255), width=1)
print(10000)
