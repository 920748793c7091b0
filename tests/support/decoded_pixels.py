#!/usr/bin/env python3
"""Reads a BMP file's pixels as one independent decoder reads them.
   decoded_pixels.py pillow|magick FILE
prints a line "width height", then red, green, blue and alpha bytes, top row first. When the
decoder does not read the file, prints one line "refused: " and why, naming the decoder, its
version and the file, and exits 1. expected_pixels.py reads the suite's fixtures with the same
readers."""
import struct
import subprocess
import sys

import PIL
from PIL import Image


class Refused(Exception):
    """A decoder did not read a file: the message names the decoder, its version and the file."""


def pillow_version():
    return "Pillow %s" % PIL.__version__


def magick_version():
    """ImageMagick's version, with the Debian package's where there is one (its security updates
    change what it reads)."""
    line = subprocess.run(["convert", "-version"], capture_output=True, text=True).stdout
    version = " ".join(line.split()[1:4])  # "ImageMagick 6.9.11-60 Q16"
    try:
        package = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "imagemagick"],
                                 capture_output=True, text=True)
    except OSError:
        return version
    return version + (" (Debian %s)" % package.stdout if package.returncode == 0 else "")


def pillow(path):
    """Width, height and 8-bit RGBA samples as Pillow reads the file."""
    try:
        image = Image.open(path)
        image.load()
    except (OSError, ValueError, SyntaxError) as error:
        raise Refused("%s does not read %s: %s" % (pillow_version(), path, error))
    width, height = image.size
    return width, height, image.convert("RGBA").tobytes()


def magick(path, depth=8):
    """Width, height and RGBA samples of depth bits (8 or 16) as ImageMagick reads the file."""
    size = subprocess.run(["identify", "-format", "%w %h\n", path], capture_output=True, text=True)
    run = subprocess.run(["convert", path, "-depth", str(depth), "rgba:-"], capture_output=True)
    if size.returncode != 0 or run.returncode != 0:
        reason = (run.stderr.decode(errors="replace") or size.stderr).splitlines()
        raise Refused("%s does not read %s: %s" % (magick_version(), path, "; ".join(reason)))
    width, height = (int(side) for side in size.stdout.split()[:2])
    samples = run.stdout
    if depth == 16:
        samples = struct.unpack("<%dH" % (len(samples) // 2), samples)
    if len(samples) != 4 * width * height:
        raise Refused("%s gives %d samples for the %d x %d pixels of %s"
                      % (magick_version(), len(samples), width, height, path))
    return width, height, samples


def main():
    decoder, path = sys.argv[1], sys.argv[2]
    try:
        width, height, rgba = (pillow if decoder == "pillow" else magick)(path)
    except Refused as refusal:
        sys.stdout.write("refused: %s\n" % refusal)
        sys.exit(1)
    sys.stdout.write("%d %d\n" % (width, height))
    sys.stdout.flush()
    sys.stdout.buffer.write(bytes(rgba))


if __name__ == "__main__":
    main()
