#!/usr/bin/env python3
"""Makes the README's dithered pictures of examples/sample.bmp, beside docs/sample-before.png.

Runs bench/dither_file (built with -DBWSHADE_BUILD_BENCHMARKS=ON) to turn the sample into true
1-bit pictures, Floyd-Steinberg and Bayer, and writes them as docs/sample-dither-fs.png and
docs/sample-dither-bayer.png; then bmp2bw (without the shade, Floyd-Steinberg) for two more
screens it is made for: the four greys of a 2-bit file and a 7-colour e-paper panel's palette,
as docs/screen-4greys.png and docs/screen-7colour.png. Standard library only:
the PNG writer of make_readme_pictures.py and a reader for uncompressed indexed BMP files.

Usage: tools/make_dither_pictures.py [DITHER_FILE [BMP2BW]]
       (defaults: build/bench/dither_file, build/tools/bmp2bw)
"""

import os
import struct
import subprocess
import sys
import tempfile

import make_readme_pictures as pictures

PICTURES = {"fs": "sample-dither-fs.png", "bayer": "sample-dither-bayer.png"}
PANEL = "000000,ffffff,00ff00,0000ff,ff0000,ffff00,ff8000"
# The 1-bit screen is sample-dither-fs.png, which bmp2bw --no-shade --depth 1 makes alike.
SCREENS = {"screen-4greys.png": ["--depth", "2"], "screen-7colour.png": ["--palette", PANEL]}


def read_bmp_indexed(path):
    """(width, height, rows top row first, each row width * 3 bytes red, green, blue)."""
    with open(path, "rb") as file:
        data = file.read()
    (pixel_offset,) = struct.unpack_from("<I", data, 10)
    header_size, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if bits not in (1, 2, 4, 8) or compression != 0 or width <= 0 or height <= 0:
        raise ValueError(f"{path}: not an uncompressed bottom-up indexed BMP file")
    table_start = 14 + header_size
    table = [data[table_start + 4 * i: table_start + 4 * i + 3][::-1]
             for i in range((pixel_offset - table_start) // 4)]
    row_length = (width * bits + 31) // 32 * 4
    per_byte = 8 // bits
    rows = []
    for stored in range(height):
        row = data[pixel_offset + stored * row_length:]
        indices = [(row[x // per_byte] >> (8 - bits * (x % per_byte + 1))) & ((1 << bits) - 1)
                   for x in range(width)]
        rows.append(b"".join(table[index] for index in indices))
    rows.reverse()
    return width, height, rows


def main():
    dither_file = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        pictures.ROOT, "build", "bench", "dither_file")
    bmp2bw = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        pictures.ROOT, "build", "tools", "bmp2bw")
    os.makedirs(pictures.DOCS, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for method, name in PICTURES.items():
            dithered = os.path.join(scratch, method + ".bmp")
            subprocess.run([dither_file, pictures.SAMPLE, dithered, "1", method], check=True)
            with open(os.path.join(pictures.DOCS, name), "wb") as file:
                file.write(pictures.png_bytes(*read_bmp_indexed(dithered)))
        for name, options in SCREENS.items():
            dithered = os.path.join(scratch, name + ".bmp")
            subprocess.run([bmp2bw, "-q", "--no-shade", *options, pictures.SAMPLE, dithered],
                           check=True)
            with open(os.path.join(pictures.DOCS, name), "wb") as file:
                file.write(pictures.png_bytes(*read_bmp_indexed(dithered)))


if __name__ == "__main__":
    main()
