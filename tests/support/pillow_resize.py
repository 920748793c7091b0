#!/usr/bin/env python3
"""Resizes a BMP file with Pillow and saves the result as a 24-bit BMP file, for the tests to
set bwshade's resampling beside Pillow's. Prints Pillow's version.

  pillow_resize.py IN OUT WIDTH HEIGHT box|bilinear|bicubic|lanczos
"""
import sys

import PIL
from PIL import Image

FILTERS = {"box": Image.Resampling.BOX, "bilinear": Image.Resampling.BILINEAR,
           "bicubic": Image.Resampling.BICUBIC, "lanczos": Image.Resampling.LANCZOS}


def main():
    source, target, width, height, name = sys.argv[1:6]
    image = Image.open(source).convert("RGB")
    image.resize((int(width), int(height)), FILTERS[name]).save(target, "BMP")
    print(PIL.__version__)


main()
