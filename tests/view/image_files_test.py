#!/usr/bin/env python3
"""Image files against an independent reader: every decoder format (fixtures made by
image_fixtures.py with Pillow) loads with the pixels Pillow reads, in the transparency
convention (transparency = 255 - alpha, a clear pixel black); PNG files that save writes are
well formed chunk by chunk (checked with zlib), read back by Pillow with the same pixels, and
load again unchanged; save writes PNG for a name ending in .png in any letter case or with
/png, and the molded text otherwise.

Usage: image_files_test.py ZAVIK-EXECUTABLE. Prints one line per failure; exits 0 when all pass.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

try:
    from PIL import Image
except ImportError:  # another python3 first on PATH: Debian's own has python3-pil
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import image_fixtures  # noqa: E402

LOSSY_TOLERANCE = 6  # JPEG decoders differ by a few steps in their transforms and rounding
FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL", what)


def run(exe, code, cwd):
    p = subprocess.run([exe, "--do", code], capture_output=True, timeout=60, cwd=cwd)
    check(p.returncode == 0 and not p.stderr, "script ran cleanly: %r" % p.stderr[-300:])
    return p.stdout.decode("latin-1").split("\n", 1)[1]  # after the banner


def as_loaded(rgba):
    """A pixel as load gives it: red.green.blue.transparency, a clear pixel black."""
    r, g, b, a = rgba
    return (0, 0, 0, 255) if a == 0 else (r, g, b, 255 - a)


def reference(path):
    im = Image.open(path)
    if im.mode == "I;16" or im.mode.startswith("I"):
        # 16-bit samples become their high byte.
        grey = [v >> 8 for v in im.getdata()]
        return im.size, [(v, v, v, 0) for v in grey]
    return im.size, [as_loaded(p) for p in im.convert("RGBA").getdata()]


def tuple_of(text):
    parts = [int(x) for x in text.split(".")]
    return tuple(parts) if len(parts) == 4 else tuple(parts) + (255,)


LOAD_ALL = """foreach f [%s] [
    i: load f
    print i/size
    out: make string! 1000
    repeat n length? i [append out mold pick i n append out " "]
    print out
]"""


def loaded(exe, names, cwd):
    """(size, pixels) of each file as the interpreter loads it."""
    lines = run(exe, LOAD_ALL % " ".join("%" + n for n in names), cwd).splitlines()
    out = []
    for k in range(len(names)):
        w, h = (int(x) for x in lines[2 * k].split("x"))
        out.append(((w, h), [tuple_of(t) for t in lines[2 * k + 1].split()]))
    return out


def close(a, b, tolerance):
    return all(abs(x - y) <= tolerance for p, q in zip(a, b) for x, y in zip(p, q)) and len(a) == len(b)


def check_decoders(exe, tmp):
    fixtures = image_fixtures.fixtures()
    for name, data in fixtures:
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
    names = [n for n, _ in fixtures]
    for name, (size, pixels) in zip(names, loaded(exe, names, tmp)):
        want_size, want = reference(os.path.join(tmp, name))
        tolerance = LOSSY_TOLERANCE if name.endswith(".jpg") else 0
        if name == "rgba-rle.psd":
            # Pillow reads the colours still on their white matte; load takes them off it, which
            # gives back the colours the fixture was made from (to the matte's rounding).
            want = [as_loaded(p) for p in image_fixtures.pixels_rgba(4, 3)]
            tolerance = 2
        check(size == want_size, "%s: size %s, Pillow reads %s" % (name, size, want_size))
        check(close(pixels, want, tolerance), "%s: pixels %s, Pillow reads %s" % (name, pixels[:6], want[:6]))


def chunks(png):
    """The chunks of a PNG file as (type, data), each CRC checked."""
    check(png[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature")
    out, i = [], 8
    while i < len(png):
        (length,) = struct.unpack(">I", png[i:i + 4])
        kind, data = png[i + 4:i + 8], png[i + 8:i + 8 + length]
        (crc,) = struct.unpack(">I", png[i + 8 + length:i + 12 + length])
        check(crc == zlib.crc32(kind + data), "CRC of %s" % kind)
        out.append((kind, data))
        i += 12 + length
    return out


def check_png_layout(path, width, height, pixels):
    """IHDR, one IDAT of a zlib stream of unfiltered RGBA scanlines, an empty IEND."""
    with open(path, "rb") as f:
        parts = chunks(f.read())
    check([k for k, _ in parts] == [b"IHDR", b"IDAT", b"IEND"], "chunk order %s" % [k for k, _ in parts])
    check(parts[0][1] == struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0), "IHDR %r" % parts[0][1])
    check(parts[2][1] == b"", "IEND is empty")
    raw = zlib.decompress(parts[1][1])
    rows = b"".join(b"\0" + bytes(c for p in pixels[y * width:(y + 1) * width]
                                  for c in (p[0], p[1], p[2], 255 - p[3])) for y in range(height))
    check(raw == rows, "IDAT holds the unfiltered scanlines")
    check(parts[1][1][0] & 0x0F == 8 and (parts[1][1][0] << 8 | parts[1][1][1]) % 31 == 0, "zlib header")


# A 5x3 image of opaque, partly and fully transparent pixels (the clear ones coloured too:
# the file keeps their colour, loading it again makes them black).
MADE = [(x * 50, y * 80, 200 - x * 10, (0, 60, 255)[(x + y) % 3]) for y in range(3) for x in range(5)]


def check_encoder(exe, tmp):
    colours = " ".join("%d.%d.%d.%d" % p for p in MADE)
    run(exe, "i: make image! 5x3 colours: [%s] repeat n 15 [poke i n pick colours n] "
             "save %%small.png i save %%SMALL.PNG i save %%small.bmp i save/png %%small.data i" % colours, tmp)
    for name in ["small.png", "SMALL.PNG", "small.data"]:
        path = os.path.join(tmp, name)
        check_png_layout(path, 5, 3, MADE)
        im = Image.open(path)
        check(im.mode == "RGBA" and list(im.getdata()) == [(r, g, b, 255 - t) for r, g, b, t in MADE],
              "%s read by Pillow" % name)
    with open(os.path.join(tmp, "small.bmp"), "rb") as f:
        check(f.read() == b"make image! [5x3]", "a .bmp name saves the molded text")
    back = loaded(exe, ["small.png"], tmp)[0]
    check(back == ((5, 3), [as_loaded((r, g, b, 255 - t)) for r, g, b, t in MADE]), "small.png loads back: %s" % (back,))


def check_noise_round_trip(exe, tmp):
    """Noise (incompressible, so the compressed stream outgrows its first buffers) through
    Pillow, load, save and Pillow again."""
    rng = random.Random(7)
    w, h = 260, 190
    noise = [tuple(rng.randrange(256) for _ in range(3)) + (rng.choice([0, 255, rng.randrange(256)]),)
             for _ in range(w * h)]
    im = Image.new("RGBA", (w, h))
    im.putdata(noise)
    im.save(os.path.join(tmp, "noise-in.png"))
    run(exe, "save %noise-out.png load %noise-in.png", tmp)
    out = Image.open(os.path.join(tmp, "noise-out.png"))
    want = [(0, 0, 0, 0) if a == 0 else (r, g, b, a) for r, g, b, a in noise]
    check(out.size == (w, h) and list(out.getdata()) == want, "noise survives load and save")


def main():
    exe = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        check_decoders(exe, tmp)
        check_encoder(exe, tmp)
        check_noise_round_trip(exe, tmp)
    print("%d failed" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
