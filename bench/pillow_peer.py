#!/usr/bin/env python3
"""Pillow doing the image module's jobs, for compare.py to time as a whole process.

  pillow_peer.py quantize IN OUT        8 bits with the standard 256-colour table, no dithering
  pillow_peer.py quantize IN OUT random 8 bits with palette_save's 256 seeded random entries
  pillow_peer.py quantize-fs IN OUT     the standard table with Floyd-Steinberg dithering
  pillow_peer.py quantize-fs IN OUT panel  a seven-colour panel's palette, Floyd-Steinberg
  pillow_peer.py monochrome IN OUT      1 bit, Floyd-Steinberg (convert("1"))
  pillow_peer.py resize IN OUT PERCENT  bilinear resize to PERCENT of both sides (floored)
  pillow_peer.py panel IN OUT           fitted inside 800 x 480 (LANCZOS), padded white, 1 bit
  pillow_peer.py lanczos-time IN OUT WIDTH HEIGHT RUNS
                                        resize(LANCZOS) timed in process: prints the median
                                        milliseconds of RUNS calls, saves the last result
"""

import statistics
import sys
import time

from PIL import Image, ImageOps

# The fixed entries that replace parts of the 8 x 8 x 4 colour cube: index, red, green, blue.
SYSTEM_COLOURS = [
    (0, 0, 0, 0), (1, 128, 0, 0), (2, 0, 128, 0), (3, 128, 128, 0), (4, 0, 0, 128),
    (5, 128, 0, 128), (6, 0, 128, 128), (7, 192, 192, 192), (8, 192, 220, 192),
    (9, 166, 202, 240), (246, 255, 251, 240), (247, 160, 160, 164), (248, 128, 128, 128),
    (249, 255, 0, 0), (250, 0, 255, 0), (251, 255, 255, 0), (252, 0, 0, 255),
    (253, 255, 0, 255), (254, 0, 255, 255), (255, 255, 255, 255),
]


def standard_palette():
    """The 256-entry table that bwshade's ChangeBitDepth(8) installs, as Pillow's flat RGB list."""
    table = [[32 * (n % 8), 32 * (n // 8 % 8), 64 * (n // 64)] for n in range(256)]
    for index, red, green, blue in SYSTEM_COLOURS:
        table[index] = [red, green, blue]
    return [channel for entry in table for channel in entry]


def random_palette():
    """palette_save's random table: red, green and blue from the top three bytes of each step of
    a 32-bit linear congruential generator seeded with 1."""
    state = 1
    flat = []
    for _ in range(256):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        flat += [state >> 24 & 0xFF, state >> 16 & 0xFF, state >> 8 & 0xFF]
    return flat


# A seven-colour e-paper panel's palette in its own order, the last colour repeated.
PANEL = [0, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 128, 0]


def main(argv):
    job, source, target = argv[0], argv[1], argv[2]
    image = Image.open(source)
    image.load()
    if job in ("quantize", "quantize-fs"):
        holder = Image.new("P", (1, 1))
        tables = {"random": random_palette(), "panel": PANEL + PANEL[-3:] * (256 - 7)}
        holder.putpalette(tables[argv[3]] if argv[3:] else standard_palette())
        dither = Image.Dither.FLOYDSTEINBERG if job == "quantize-fs" else Image.Dither.NONE
        result = image.quantize(palette=holder, dither=dither)
    elif job == "monochrome":
        result = image.convert("1")
    elif job == "panel":
        padded = ImageOps.pad(image, (800, 480), Image.Resampling.LANCZOS, color="white")
        result = padded.convert("1")
    elif job == "lanczos-time":
        size, runs = (int(argv[3]), int(argv[4])), int(argv[5])
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            result = image.resize(size, Image.Resampling.LANCZOS)
            times.append(time.perf_counter() - start)
        print("%.2f" % (statistics.median(times) * 1e3))
    elif job == "resize":
        percent = int(argv[3])
        size = (max(1, image.width * percent // 100), max(1, image.height * percent // 100))
        result = image.resize(size, Image.Resampling.BILINEAR)
    else:
        sys.exit(__doc__)
    result.save(target, "BMP")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
