#!/usr/bin/env python3
"""Prints the red, green and blue bytes of a BMP file, top row first, as Pillow ("pillow") or
ImageMagick ("magick") decodes it; or the alpha bytes that Pillow reads ("pillow-alpha").
   decoded_colours.py pillow|magick|pillow-alpha FILE
"""
import subprocess
import sys

from PIL import Image


def main():
    decoder, path = sys.argv[1], sys.argv[2]
    if decoder == "pillow":
        data = Image.open(path).convert("RGB").tobytes()
    elif decoder == "pillow-alpha":
        data = Image.open(path).convert("RGBA").getchannel("A").tobytes()
    else:
        data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                              check=True).stdout
    sys.stdout.buffer.write(data)


main()
