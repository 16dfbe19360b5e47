#!/usr/bin/env python3
"""Checks checksum and compress/decompress against independent references.

The 24-bit CRC (with this system's start value) and the case-folded table hash are computed
here from their descriptions; compress output must be accepted by Python's zlib, and
decompress must read streams that Python's zlib writes (stored, fixed and dynamic blocks).

Usage: checksum_test.py ZAVIK-EXECUTABLE
"""
import hashlib
import os
import random
import subprocess
import sys
import tempfile
import zlib

# ---- reference CRC -------------------------------------------------------------------------


def crc24_table():
    table = []
    for i in range(256):
        c, d = 0, i << 16
        for _ in range(8):
            c = ((c << 1) & 0xFFFFFF) ^ (0x864CFB if (c ^ d) & 0x800000 else 0)
            d <<= 1
        table.append(c)
    return table


CRC_TABLE = crc24_table()


def standard_crc24(data):
    """The usual CRC-24 (start 0xB704CE), bit by bit: a check on the table above."""
    crc = 0xB704CE
    for b in data:
        crc ^= b << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x1864CFB
    return crc & 0xFFFFFF


def table_crc24(data, start):
    crc = start
    for b in data:
        crc = ((crc << 8) & 0xFFFFFF) ^ CRC_TABLE[((crc >> 16) ^ b) & 0xFF]
    return crc


assert standard_crc24(b"123456789") == 0x21CF02
assert table_crc24(b"123456789", 0xB704CE) == 0x21CF02


def crc24(data):
    if not data:
        return 0
    return table_crc24(data, (len(data) + data[0]) & 0xFFFFFF)


# ---- reference hash ------------------------------------------------------------------------


def fold(b):
    if 97 <= b <= 122 or 224 <= b <= 246 or 248 <= b <= 254:
        return b - 32
    return {154: 138, 157: 141, 158: 142, 255: 159}.get(b, b)


M32 = 0xFFFFFFFF


def mix(a, b, c):
    steps = [(13, ">"), (8, "<"), (13, ">"), (12, ">"), (16, "<"), (5, ">"), (3, ">"), (10, "<"), (15, ">")]
    regs = [a, b, c]
    for k, (shift, direction) in enumerate(steps):
        x, y, z = k % 3, (k + 1) % 3, (k + 2) % 3  # x -= y; x -= z; x ^= z shifted
        regs[x] = (regs[x] - regs[y] - regs[z]) & M32
        regs[x] ^= (regs[z] >> shift) if direction == ">" else ((regs[z] << shift) & M32)
    return regs


def table_hash(data, size):
    data = bytes(fold(b) for b in data)
    a = b = c = 0x9E3779B9
    i = 0
    while len(data) - i >= 12:
        a = (a + int.from_bytes(data[i:i + 4], "little")) & M32
        b = (b + int.from_bytes(data[i + 4:i + 8], "little")) & M32
        c = (c + int.from_bytes(data[i + 8:i + 12], "little")) & M32
        a, b, c = mix(a, b, c)
        i += 12
    c = (c + len(data)) & M32
    t = list(reversed(data[i:])) + [0] * 11
    c = (c + (t[10] << 24) + (t[9] << 16) + (t[8] << 8)) & M32
    b = (b + (t[7] << 24) + (t[6] << 16) + (t[5] << 8) + t[4]) & M32
    a = (a + (t[3] << 24) + (t[2] << 16) + (t[1] << 8) + t[0]) & M32
    a, b, c = mix(a, b, c)
    return c % size if size > 1 else 0


# ---- running the interpreter -----------------------------------------------------------------


def run_script(exe, lines):
    with tempfile.NamedTemporaryFile("w", suffix=".zv", delete=False, encoding="latin-1") as f:
        f.write("ZAVIK []\n" + "\n".join(lines) + "\n")
        path = f.name
    try:
        p = subprocess.run([exe, path], capture_output=True, timeout=120)
    finally:
        os.unlink(path)
    if p.returncode != 0:
        sys.exit("interpreter failed (exit %d): %s" % (p.returncode, p.stderr.decode("latin-1")[-500:]))
    return p.stdout.decode("latin-1").splitlines()[1:]  # the first line is the banner


def binary_literal(data):
    return "#{" + data.hex().upper() + "}"


def parse_binary(text):
    assert text.startswith("#{") and text.endswith("}"), text
    return bytes.fromhex(text[2:-1])


def main():
    exe = os.path.abspath(sys.argv[1])
    rng = random.Random(7)
    samples = [b"", b"a", b"abc", b"ABC", bytes(range(256)), b"The quick brown fox jumps over the lazy dog",
               bytes([233, 201, 255, 159, 154, 138])]
    samples += [b"x" * n for n in (11, 12, 13, 23, 24, 25)]
    samples += [bytes(rng.randrange(256) for _ in range(n)) for n in (1, 5, 12, 31, 100, 1000)]
    sizes = [2, 1000, 2147483647]

    lines, expected = [], []
    for data in samples:
        lines.append("print checksum " + binary_literal(data))
        expected.append(str(crc24(data)))
        for size in sizes:
            lines.append("print checksum/hash %s %d" % (binary_literal(data), size))
            expected.append(str(table_hash(data, size)))

    # compress output read by Python's zlib
    packed = [b"", b"hello", bytes(range(256)) * 40, bytes(rng.randrange(4) for _ in range(20000))]
    for data in packed:
        lines.append("print compress " + binary_literal(data))

    # decompress of streams written by Python's zlib: stored, fixed and dynamic blocks
    written = []
    for level, data in [(0, b"stored " * 50), (1, b"abc"), (9, bytes(rng.randrange(8) for _ in range(50000))),
                        (6, b"z" * 300000)]:
        stream = zlib.compress(data, level) + len(data).to_bytes(4, "little")
        written.append(data)
        lines.append("print checksum/secure decompress " + binary_literal(stream))

    got = run_script(exe, lines)
    failures = 0
    n_fixed = len(expected)
    for i, (want, have) in enumerate(zip(expected, got[:n_fixed])):
        if want != have:
            failures += 1
            print("FAIL %s: expected %s, got %s" % (lines[i][:100], want, have))
    for data, text in zip(packed, got[n_fixed:n_fixed + len(packed)]):
        out = parse_binary(text)
        ok = out[:2] == b"\x78\x9c" and zlib.decompress(out[:-4]) == data and \
            out[-4:] == len(data).to_bytes(4, "little")
        if not ok:
            failures += 1
            print("FAIL compress of %d bytes: %s" % (len(data), text[:80]))
    for data, text in zip(written, got[n_fixed + len(packed):]):
        if parse_binary(text) != hashlib.sha1(data).digest():
            failures += 1
            print("FAIL decompress of a zlib stream of %d bytes: %s" % (len(data), text))
    if len(got) != len(lines):
        failures += 1
        print("FAIL expected %d output lines, got %d" % (len(lines), len(got)))
    print("%d checks, %d failed" % (len(lines), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
