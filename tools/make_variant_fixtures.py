#!/usr/bin/env python3
"""Writes tests/data/variants/: BMP files as ImageMagick and Pillow save them by default, each
beside a PNG of the pixels it holds, for the tests of the variant reading.

- im-logo-rle8.bmp: `convert logo: -resize 64x48 -colors 48 PNG8:im-logo-rle8.png`, then
  `convert im-logo-rle8.png im-logo-rle8.bmp` (ImageMagick saves 256 colours or fewer as RLE8).
- im-palette-rle8.bmp and im-grey-rle8.bmp: a palette PNG and a grey PNG, drawn with Pillow,
  converted by ImageMagick (RLE8 again).
- im-alpha-v5.bmp: a PNG with alpha converted by ImageMagick (32-bit bit fields with an alpha
  mask behind a 124-byte header).
- pillow-1.bmp, pillow-L.bmp, pillow-P.bmp, pillow-RGB.bmp, pillow-RGBA.bmp: one picture saved
  by Pillow in each mode.

Each file's header is checked to be the variant it is meant to be. Needs ImageMagick's convert
and Pillow (python3-pil). The output depends on their versions, so the files are committed.

Usage: tools/make_variant_fixtures.py [DIRECTORY]   (default: tests/data/variants of this repository)
"""

import os
import struct
import subprocess
import sys

from PIL import Image, ImageDraw


def header(path):
    """biSize, bit count and compression of a BMP file."""
    with open(path, "rb") as f:
        data = f.read(34)
    size, = struct.unpack_from("<I", data, 14)
    bits, compression = struct.unpack_from("<HI", data, 28)
    return size, bits, compression


def expect(path, size, bits, compression):
    found = header(path)
    if found != (size, bits, compression):
        sys.exit("%s: header %s, expected %s" % (path, found, (size, bits, compression)))


def convert(*arguments):
    subprocess.run(["convert", *arguments], check=True)


def drawing(width, height):
    """A picture with flat areas (long runs) and noise-like detail (absolute runs)."""
    image = Image.new("RGB", (width, height), (30, 60, 200))
    draw = ImageDraw.Draw(image)
    draw.ellipse((4, 3, width // 2, height - 4), fill=(240, 200, 20))
    draw.rectangle((width // 2, 2, width - 3, height // 2), fill=(200, 30, 40))
    for x in range(width):
        for y in range(height // 2, height):
            if (x * 7 + y * 13) % 5 == 0:
                image.putpixel((x, y), ((x * 37) % 256, (y * 53) % 256, (x * y) % 256))
    return image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "variants")
    os.makedirs(out, exist_ok=True)

    def path(name):
        return os.path.join(out, name)

    convert("logo:", "-resize", "64x48", "-colors", "48", "PNG8:" + path("im-logo-rle8.png"))
    drawing(40, 24).quantize(colors=40).save(path("im-palette-rle8.png"))
    grey = Image.linear_gradient("L").resize((32, 20))
    grey.save(path("im-grey-rle8.png"))
    # ImageMagick gives the grey picture a 108-byte header, without colour profile fields.
    for name, header_size in (("im-logo-rle8", 124), ("im-palette-rle8", 124), ("im-grey-rle8", 108)):
        convert(path(name + ".png"), path(name + ".bmp"))
        expect(path(name + ".bmp"), header_size, 8, 1)

    alpha = drawing(24, 16).convert("RGBA")
    alpha.putalpha(Image.linear_gradient("L").resize((24, 16)))
    alpha.save(path("im-alpha-v5.png"))
    convert(path("im-alpha-v5.png"), path("im-alpha-v5.bmp"))
    expect(path("im-alpha-v5.bmp"), 124, 32, 3)

    picture = drawing(30, 18)
    modes = {"1": 1, "L": 8, "P": 8, "RGB": 24, "RGBA": 32}
    for mode, bits in modes.items():
        image = picture.convert(mode) if mode != "P" else picture.quantize(colors=64)
        if mode == "RGBA":
            image.putalpha(Image.linear_gradient("L").resize(picture.size))
        image.save(path("pillow-%s.png" % mode))
        image.save(path("pillow-%s.bmp" % mode))
        expect(path("pillow-%s.bmp" % mode), 40, bits, 0)


main()
