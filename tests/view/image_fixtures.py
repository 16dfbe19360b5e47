#!/usr/bin/env python3
"""Tiny image files of every format the decoder reads, made with Pillow (and, for PSD, which
Pillow cannot write, by a few lines here), so that no test image comes from anywhere else.

fixtures() gives (file name, bytes) pairs; `image_fixtures.py DIR` writes them into DIR (a
seed corpus for tests/fuzz/image_decode_fuzz.cpp).
"""
import io
import os
import struct
import sys

from PIL import Image


def pixels_rgba(width, height):
    """Distinct colours with every kind of alpha: opaque, half, clear (with a colour under it)."""
    out = []
    for y in range(height):
        for x in range(width):
            alpha = (255, 128, 0, 200)[(x + y) % 4]
            out.append(((x * 70 + 10) % 256, (y * 90 + 20) % 256, (x * y * 40 + 30) % 256, alpha))
    return out


def smooth_rgb(width, height):
    """A gentle gradient, which survives lossy compression nearly unchanged."""
    return [(60 + x * 8, 90 + y * 6, 150 - x * 3 - y * 3) for y in range(height) for x in range(width)]


def image(mode, size, data):
    im = Image.new(mode, size)
    im.putdata(data)
    return im


def encoded(im, fmt, **options):
    buffer = io.BytesIO()
    im.save(buffer, fmt, **options)
    return buffer.getvalue()


def packbits_literal(row):
    """PackBits with literal runs only (at most 128 bytes each), as a PSD row may be stored."""
    out = bytearray()
    for i in range(0, len(row), 128):
        chunk = row[i:i + 128]
        out.append(len(chunk) - 1)
        out += chunk
    return bytes(out)


def on_white(pixel):
    """A colour with alpha as a Photoshop document stores it: composited on a white matte."""
    r, g, b, a = pixel
    return tuple(round(c * a / 255 + 255 * (1 - a / 255)) for c in (r, g, b)) + (a,)


def psd(width, height, pixels, channels, rle):
    """A flat RGB(A) Photoshop document: header, empty sections, planar 8-bit image data (with
    an alpha channel, the colours on a white matte)."""
    if channels == 4:
        pixels = [on_white(p) for p in pixels]
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, 8, 3)
    body = struct.pack(">III", 0, 0, 0)  # colour mode data, image resources, layer and mask info
    planes = [bytes(p[c] for p in pixels) for c in range(channels)]
    rows = [plane[y * width:(y + 1) * width] for plane in planes for y in range(height)]
    if not rle:
        return head + body + struct.pack(">H", 0) + b"".join(rows)
    packed = [packbits_literal(r) for r in rows]
    return head + body + struct.pack(">H", 1) + b"".join(struct.pack(">H", len(p)) for p in packed) + b"".join(packed)


def fixtures():
    rgba = image("RGBA", (4, 3), pixels_rgba(4, 3))
    rgb = image("RGB", (5, 4), [p[:3] for p in pixels_rgba(5, 4)])
    smooth = image("RGB", (8, 8), smooth_rgb(8, 8))
    palette = rgba.convert("RGB").quantize(colors=8)
    palette.info["transparency"] = 2
    grey16 = image("I;16", (3, 2), [0, 300, 40000, 65535, 1000, 32768])
    return [
        ("rgba.png", encoded(rgba, "PNG")),
        ("palette.png", encoded(palette, "PNG", transparency=2)),
        ("grey16.png", encoded(grey16, "PNG")),
        ("rgb.png", encoded(rgb, "PNG")),
        ("smooth.jpg", encoded(smooth, "JPEG", quality=95, subsampling=0)),
        ("grey.jpg", encoded(smooth.convert("L"), "JPEG", quality=95)),
        ("progressive.jpg", encoded(smooth, "JPEG", quality=95, subsampling=0, progressive=True)),
        ("rgb.bmp", encoded(rgb, "BMP")),
        ("palette.bmp", encoded(rgb.quantize(colors=16), "BMP")),
        ("palette.gif", encoded(palette, "GIF", transparency=2)),
        ("rgb.tga", encoded(rgb, "TGA")),
        ("rgba-rle.tga", encoded(rgba, "TGA", compression="tga_rle")),
        ("rgb.psd", psd(5, 4, list(rgb.getdata()), 3, rle=False)),
        ("rgba-rle.psd", psd(4, 3, list(rgba.getdata()), 4, rle=True)),
    ]


if __name__ == "__main__":
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, data in fixtures():
        with open(os.path.join(sys.argv[1], name), "wb") as f:
            f.write(data)
