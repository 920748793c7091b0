#!/usr/bin/env python3
"""Prints a BMP file's pixels as one independent decoder reads them: a line "width height", then
red, green, blue and alpha bytes, top row first. Arguments: pillow|magick, the file. Exits 1 when
the decoder does not read the file."""
import subprocess
import sys


def pillow(path):
    from PIL import Image
    image = Image.open(path)
    image.load()
    return image.size, image.convert("RGBA").tobytes()


def magick(path):
    size = subprocess.run(["identify", "-format", "%w %h\n", path], capture_output=True,
                          text=True, check=True)
    width, height = (int(side) for side in size.stdout.split()[:2])
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                            check=True)
    return (width, height), pixels.stdout


def main():
    decoder, path = sys.argv[1], sys.argv[2]
    try:
        (width, height), rgba = (pillow if decoder == "pillow" else magick)(path)
    except (OSError, ValueError, SyntaxError, subprocess.CalledProcessError):
        sys.exit(1)
    if len(rgba) != 4 * width * height:
        sys.exit(1)
    sys.stdout.write("%d %d\n" % (width, height))
    sys.stdout.flush()
    sys.stdout.buffer.write(rgba)


main()
