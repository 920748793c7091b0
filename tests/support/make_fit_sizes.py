#!/usr/bin/env python3
"""Writes tests/data/fit/pillow_fit_sizes.txt: what Pillow's ImageOps makes of pictures fitted
into boxes, for the fit tests to compare with. One line a case:

  width height boxWidth boxHeight  containWidth containHeight  padLeft padTop  cropLeft cropTop cropRight cropBottom

contain's size and pad's placement are read off a padded picture (the content red, the padding
blue); fit's crop box is the box fit hands to resize, printed with repr (exact doubles).

Usage: tests/support/make_fit_sizes.py   (needs Pillow)
"""

import os

import PIL
from PIL import Image, ImageOps

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(os.path.dirname(HERE), "data", "fit", "pillow_fit_sizes.txt")

# Landscape, portrait, square and small pictures in landscape, portrait and square boxes; sizes
# whose padding is odd (Python rounds its halves to even) and whose ratio equals the box's.
CASES = [
    (4000, 3000, 800, 480), (3000, 4000, 800, 480), (1000, 1000, 800, 480), (20, 10, 800, 480),
    (4000, 2400, 800, 480), (801, 480, 800, 480), (799, 481, 800, 480), (600, 800, 480, 800),
    (4000, 3000, 480, 800), (123, 457, 100, 100), (457, 123, 100, 100), (3, 1, 800, 480),
    (1, 3, 800, 480), (1920, 1080, 800, 480), (1080, 1920, 800, 480), (640, 427, 250, 122),
    (333, 777, 296, 128), (5, 7, 6, 6), (7, 5, 6, 6), (100, 100, 100, 100), (2592, 1944, 1872, 1404),
    (1000, 100, 7, 5), (8, 5, 4, 4), (5, 8, 4, 4), (16, 9, 1, 1), (9, 16, 1, 1), (1001, 2, 998, 4),
]


class CropRecorder:
    """Stands in for an image: fit only asks its size and hands resize the crop box."""

    def __init__(self, size):
        self.size = size
        self.box = None

    def resize(self, size, method, box):
        self.box = box


def contain_and_pad(width, height, box_width, box_height):
    picture = Image.new("RGB", (width, height), (255, 0, 0))
    padded = ImageOps.pad(picture, (box_width, box_height), Image.Resampling.NEAREST,
                          color=(0, 0, 255))
    left, top, right, bottom = padded.getchannel("R").getbbox()
    return right - left, bottom - top, left, top


def main():
    lines = ["# Pillow %s: width height boxWidth boxHeight containWidth containHeight padLeft padTop"
             " cropLeft cropTop cropRight cropBottom" % PIL.__version__]
    for width, height, box_width, box_height in CASES:
        recorder = CropRecorder((width, height))
        ImageOps.fit(recorder, (box_width, box_height))
        fields = [width, height, box_width, box_height]
        fields += contain_and_pad(width, height, box_width, box_height)
        fields += [repr(float(value)) for value in recorder.box]
        lines.append(" ".join(str(field) for field in fields))
    with open(OUTPUT, "w") as table:
        table.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
