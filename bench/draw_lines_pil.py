# 10,000 lines into a 1000x1000 image with Pillow's ImageDraw (which does not anti-alias).
from PIL import Image, ImageDraw

s = 1
def rnd():
    global s
    s = (s * 1103515245 + 12345) % 2147483648
    return s % 1000

img = Image.new("RGB", (1000, 1000))
d = ImageDraw.Draw(img)
for _ in range(10000):
    x0, y0, x1, y1 = rnd(), rnd(), rnd(), rnd()
    d.line([(x0, y0), (x1, y1)], fill=(255, 255, 255), width=1)
print(10000)
