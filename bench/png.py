#!/usr/bin/env python3
"""Writing a 2000x2000 PNG and decoding a 4000x3000 PNG: ZAVIK beside Pillow and a C++ floor
with libpng (bench/png.cpp, compiled here; it encodes as our encoder does: no filter, zlib
level 6). The pictures are made here with Pillow: gradients, a fractal and noise, with an
alpha channel, so that they compress about as a photograph with transparency does.

Every figure is CPU time (user and system), best of the runs: ZAVIK as whole processes with
the step and without it, the difference reported; the peers time the step itself. Build ZAVIK
in Release mode.
Usage: bench/png.py ZAVIK-EXECUTABLE [--runs N]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

# This folder holds workloads named like standard modules (string.py): keep it off the path.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path = [p for p in sys.path if os.path.abspath(p or ".") != HERE]

try:
    from PIL import Image
except ImportError:  # another python3 first on PATH: Debian's own has python3-pil
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise


def picture(w, h):
    red = Image.linear_gradient("L").resize((w, h))
    green = Image.effect_mandelbrot((w, h), (-2.0, -1.2, 0.8, 1.2), 60)
    blue = Image.blend(Image.radial_gradient("L").resize((w, h)), Image.effect_noise((w, h), 40), 0.3)
    alpha = Image.radial_gradient("L").resize((w, h)).point(lambda v: 255 - v)
    return Image.merge("RGBA", (red, green, blue, alpha))


def cpu(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def best(f, runs):
    return min(f() for _ in range(runs))


def zavik_ms(exe, code, baseline, runs, cwd):
    with_step = best(lambda: cpu([exe, "--do", code]), runs)
    without = best(lambda: cpu([exe, "--do", baseline]), runs)
    return (with_step - without) * 1000


def pillow_ms(f, runs):
    def once():
        start = time.process_time()
        f()
        return (time.process_time() - start) * 1000
    return best(once, runs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("zavik")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    exe = os.path.abspath(args.zavik)
    with tempfile.TemporaryDirectory() as tmp:
        os.chdir(tmp)
        picture(2000, 2000).save("w2000.png")
        picture(4000, 3000).save("r4000.png")
        floor = os.path.join(tmp, "png-floor")
        subprocess.run(["g++", "-O2", "-o", floor, os.path.join(HERE, "png.cpp"), "-lpng", "-lz"], check=True)
        source = Image.open("w2000.png")
        source.load()
        rows = []

        z = zavik_ms(exe, "save %z.png load %w2000.png", "load %w2000.png", args.runs, tmp)
        p = pillow_ms(lambda: source.save("p.png", compress_level=6), args.runs)
        c = float(subprocess.run([floor, "write", "w2000.png", "c.png", str(args.runs)], capture_output=True,
                                 check=True).stdout)
        sizes = " ".join("%s %.1f MB" % (n, os.path.getsize(f) / 1e6) for n, f in
                         [("zavik", "z.png"), ("Pillow", "p.png"), ("libpng", "c.png")])
        rows.append(("write 2000x2000 PNG", z, p, c, sizes))

        z = zavik_ms(exe, "load %r4000.png", "", args.runs, tmp)

        def pillow_decode():
            im = Image.open("r4000.png")
            im.load()
        p = pillow_ms(pillow_decode, args.runs)
        c = float(subprocess.run([floor, "read", "r4000.png", str(args.runs)], capture_output=True,
                                 check=True).stdout)
        rows.append(("decode 4000x3000 PNG", z, p, c, "file %.1f MB" % (os.path.getsize("r4000.png") / 1e6)))

    print("| workload | zavik ms | Pillow ms | C++ libpng ms | zavik/Pillow | zavik/libpng | |")
    print("|---|---|---|---|---|---|---|")
    for name, z, p, c, note in rows:
        print("| %s | %.0f | %.0f | %.0f | %.2f | %.2f | %s |" % (name, z, p, c, z / p, z / c, note))


if __name__ == "__main__":
    main()
