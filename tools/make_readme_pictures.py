#!/usr/bin/env python3
"""Makes the README's before/after pictures of examples/sample.bmp.

Runs bmp2bw on the sample and writes docs/sample-before.png and docs/sample-after.png.
Standard library only: a reader for uncompressed 24-bit BMP files and a PNG writer.

Usage: tools/make_readme_pictures.py [BMP2BW]   (default: build/tools/bmp2bw of this repository)
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE = os.path.join(ROOT, "examples", "sample.bmp")
DOCS = os.path.join(ROOT, "docs")
BEFORE = os.path.join(DOCS, "sample-before.png")
AFTER = os.path.join(DOCS, "sample-after.png")


def read_bmp24(path):
    """(width, height, rows top row first, each row width * 3 bytes red, green, blue)."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    (pixel_offset,) = struct.unpack_from("<I", data, 10)
    width, height, _, bit_count, compression = struct.unpack_from("<iiHHI", data, 18)
    if bit_count != 24 or compression != 0 or width <= 0 or height == 0:
        raise ValueError(f"{path}: not an uncompressed 24-bit BMP file")
    row_length = (width * 3 + 3) // 4 * 4
    rows = []
    for stored in range(abs(height)):
        start = pixel_offset + stored * row_length
        rows.append(swap_blue_red(data[start : start + width * 3]))
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def swap_blue_red(blue_green_red):
    red_green_blue = bytearray(blue_green_red)
    red_green_blue[0::3] = blue_green_red[2::3]
    red_green_blue[2::3] = blue_green_red[0::3]
    return bytes(red_green_blue)


def png_chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))


def png_bytes(width, height, rows):
    """An 8-bit RGB PNG; every row unfiltered (filter type 0)."""
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def write_png(bmp_path, png_path):
    with open(png_path, "wb") as file:
        file.write(png_bytes(*read_bmp24(bmp_path)))


def main():
    bmp2bw = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tools", "bmp2bw")
    os.makedirs(DOCS, exist_ok=True)
    write_png(SAMPLE, BEFORE)
    with tempfile.TemporaryDirectory() as scratch:
        shaded = os.path.join(scratch, "sample-bw.bmp")
        subprocess.run([bmp2bw, SAMPLE, shaded], check=True)
        write_png(shaded, AFTER)


if __name__ == "__main__":
    main()
