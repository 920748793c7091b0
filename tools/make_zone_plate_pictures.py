#!/usr/bin/env python3
"""Makes the README's zone plate picture: a 2000 x 1200 zone plate (rings growing finer towards
the corners, up to 0.45 cycles a pixel) shrunk five times by Resample (Lanczos-3) on the left and
by the bilinear Rescale on the right, written as docs/zone-plate-shrunk.png. Rings finer than
the smaller picture can hold come out grey on the left and fold back as phantom rings on the
right.

Usage: tools/make_zone_plate_pictures.py [BUILD]   (default: build of this repository, built
with -DBWSHADE_BUILD_BENCHMARKS=ON for bench/resample_file and bench/rescale_file)
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

import make_readme_pictures

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "docs", "zone-plate-shrunk.png")
WIDTH, HEIGHT, FACTOR = 2000, 1200, 5
GAP = 8  # white columns between the two halves


def zone_plate_bmp(path):
    """The zone plate as a 24-bit bottom-up BMP file: grey 127.5 + 127.5 cos(pi r^2 / spread)."""
    spread = math.hypot(WIDTH / 2, HEIGHT / 2) / 0.45
    row_length = WIDTH * 3
    rows = []
    for y in reversed(range(HEIGHT)):
        dy2 = (y + 0.5 - HEIGHT / 2) ** 2
        levels = bytes(int(127.5 + 127.5 * math.cos(math.pi * ((x + 0.5 - WIDTH / 2) ** 2 + dy2)
                                                     / spread) + 0.5) for x in range(WIDTH))
        rows.append(bytes(b for level in levels for b in (level, level, level)))
    header = struct.pack("<2sIHHI", b"BM", 54 + row_length * HEIGHT, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, row_length * HEIGHT, 3780,
                       3780, 0, 0)
    with open(path, "wb") as file:
        file.write(header + info + b"".join(rows))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    with tempfile.TemporaryDirectory() as scratch:
        plate = os.path.join(scratch, "zone-plate.bmp")
        zone_plate_bmp(plate)
        resampled = os.path.join(scratch, "resampled.bmp")
        rescaled = os.path.join(scratch, "rescaled.bmp")
        width, height = WIDTH // FACTOR, HEIGHT // FACTOR
        subprocess.run([os.path.join(build, "bench", "resample_file"), plate, resampled,
                        str(width), str(height), "lanczos"], check=True)
        subprocess.run([os.path.join(build, "bench", "rescale_file"), plate, rescaled, "W",
                        str(width)], check=True)
        left = make_readme_pictures.read_bmp24(resampled)
        right = make_readme_pictures.read_bmp24(rescaled)
    if left[:2] != right[:2]:
        sys.exit("the two shrunk pictures differ in size: %s and %s" % (left[:2], right[:2]))
    gap = b"\xff" * (3 * GAP)
    rows = [a + gap + b for a, b in zip(left[2], right[2])]
    with open(OUTPUT, "wb") as file:
        file.write(make_readme_pictures.png_bytes(2 * width + GAP, height, rows))


if __name__ == "__main__":
    main()
