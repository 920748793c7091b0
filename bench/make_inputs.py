#!/usr/bin/env python3
"""Writes the benchmark's BMP inputs, byte for byte the same on every run and machine.

The pictures are smooth gradients and waves with seeded noise on top, so that brightness lies on
both sides of the shade threshold all over the picture and no branch predictor learns it. Rows are
built with whole-row byte operations (slicing, bytes.translate, carry-free big-integer addition),
which keeps a 4000 x 3000 picture at a second or two of pure Python.

Usage: make_inputs.py [--out DIR] [--only NAME ...] [--list]
"""

import argparse
import math
import os
import random
import struct
import sys

SEED = 20240607
NOISE = 32  # noise spans 0..NOISE-1 and is added to tones of 0..255-NOISE: never a carry
ANCHORS = 24  # horizontal profiles that rows pick from; more makes fewer visible bands


def row_length(bits, width):
    return (bits * width + 31) // 32 * 4


def headers(width, height, bits, compression, table_bytes, resolution):
    pixel_bytes = row_length(bits, width) * height
    offset = 54 + table_bytes
    file_header = struct.pack("<2sIHHI", b"BM", offset + pixel_bytes, 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression,
                              pixel_bytes, resolution, resolution, 0, 0)
    return file_header + info_header


def add_bytes(a, b):
    """Bytewise a + b for byte strings whose sums stay below 256 (so no byte carries)."""
    total = int.from_bytes(a, "little") + int.from_bytes(b, "little")
    return total.to_bytes(len(a), "little")


class ChannelPlanes:
    """Yields, bottom row first, the blue, green and red byte strings of each row of a picture."""

    def __init__(self, width, height, seed):
        self.width = width
        self.height = height
        self.rng = random.Random(seed)
        top = 255 - NOISE
        self.profiles = [[self._profile(channel, k, top) for k in range(ANCHORS)]
                         for channel in range(3)]
        self.noise_table = bytes(v % NOISE for v in range(256))
        # Brightness drifts down the picture: a lighter sky above, darker ground below.
        self.tone_tables = [self._tone_tables(channel, top) for channel in range(3)]

    def _profile(self, channel, k, top):
        w = self.width
        phase = 0.7 * channel + 0.37 * k
        freq = 1.5 + (k % 5) + 0.4 * channel
        values = bytearray(w)
        for x in range(w):
            t = x / w
            wave = math.sin(2 * math.pi * freq * t + phase)
            ridge = math.cos(2 * math.pi * (0.5 + k / ANCHORS) * t * t + channel)
            v = 0.5 + 0.3 * wave + 0.15 * ridge + 0.1 * (t - 0.5)
            values[x] = max(0, min(top, int(v * top)))
        return bytes(values)

    def _tone_tables(self, channel, top):
        steps = 64
        tables = []
        for s in range(steps):
            shift = 40 * math.cos(math.pi * s / steps + 0.5 * channel)
            tables.append(bytes(max(0, min(top, int(v + shift))) for v in range(256)))
        return tables

    def rows(self):
        w, h, rng = self.width, self.height, self.rng
        for y in range(h - 1, -1, -1):
            position = y / h * (ANCHORS - 1)
            # Dither between the two nearest profiles so that no band edge shows.
            k = int(position) + (1 if rng.random() < position - int(position) else 0)
            tone_step = y * len(self.tone_tables[0]) // h
            planes = []
            for channel in range(3):
                base = self.profiles[channel][min(k, ANCHORS - 1)]
                toned = base.translate(self.tone_tables[channel][tone_step])
                noise = rng.getrandbits(8 * w).to_bytes(w, "little").translate(self.noise_table)
                planes.append(add_bytes(toned, noise))
            yield planes


def interleave(planes, width):
    row = bytearray(len(planes) * width)
    for i, plane in enumerate(planes):
        row[i::len(planes)] = plane
    return row


def padded(data, bits, width):
    return bytes(data) + bytes(row_length(bits, width) - len(data))


def direct_rows(planes_source, width, bits):
    alpha = bytes(x * 255 // max(1, width - 1) for x in range(width))
    for planes in planes_source.rows():
        channels = planes + [alpha] if bits == 32 else planes
        yield padded(interleave(channels, width), bits, width)


def rgb565_rows(planes_source, width):
    blue_bits = bytes(v >> 3 for v in range(256))
    green_low = bytes(((v >> 2) & 7) << 5 for v in range(256))
    green_high = bytes((v >> 5) for v in range(256))
    red_bits = bytes((v >> 3) << 3 for v in range(256))
    for blue, green, red in planes_source.rows():
        # The bit fields do not overlap, so adding the bytes is the same as or-ing them.
        low = add_bytes(blue.translate(blue_bits), green.translate(green_low))
        high = add_bytes(red.translate(red_bits), green.translate(green_high))
        yield padded(interleave([low, high], width), 16, width)


def palette_entries():
    """256 colours of rising brightness with wandering hue: index order is brightness order."""
    entries = bytearray()
    for i in range(256):
        channel = []
        for c in range(3):
            v = i + 70 * math.sin(2 * math.pi * i / 37 + 2.1 * c)
            channel.append(max(0, min(255, int(v))))
        entries += bytes(channel) + bytes([i % 7])  # blue, green, red, reserved
    return bytes(entries)


def indexed_rows(planes_source, width):
    for _, green, _ in planes_source.rows():
        yield padded(green, 8, width)


INPUTS = {
    # name: (width, height, bits, pixels per metre)
    "rgb24_4000x3000.bmp": (4000, 3000, 24, 2835),
    "rgb24_8000x6000.bmp": (8000, 6000, 24, 2835),
    "rgb32_4000x3000.bmp": (4000, 3000, 32, 2835),
    "pal8_4000x3000.bmp": (4000, 3000, 8, 2835),
    "rgb565_4000x3000.bmp": (4000, 3000, 16, 2835),
    # Odd sides give every row fill bytes; resolution 0 must come out as 3780.
    "rgb24_997x743.bmp": (997, 743, 24, 0),
}


def write_input(path, width, height, bits, resolution):
    source = ChannelPlanes(width, height, SEED + bits)
    if bits == 8:
        table = palette_entries()
        head = headers(width, height, 8, 0, len(table), resolution) + table
        rows = indexed_rows(source, width)
    elif bits == 16:
        masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
        head = headers(width, height, 16, 3, len(masks), resolution) + masks
        rows = rgb565_rows(source, width)
    else:
        head = headers(width, height, bits, 0, 0, resolution)
        rows = direct_rows(source, width, bits)
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(head)
        chunk = []
        for row in rows:
            chunk.append(row)
            if len(chunk) == 64:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
    os.replace(temporary, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="bench-inputs", help="folder for the files")
    parser.add_argument("--only", nargs="*", help="names to make (default: all)")
    parser.add_argument("--list", action="store_true", help="print the names and exit")
    args = parser.parse_args(argv)
    if args.list:
        print("\n".join(INPUTS))
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name in args.only or INPUTS:
        if name not in INPUTS:
            parser.error("unknown input " + name)
        write_input(os.path.join(args.out, name), *INPUTS[name])
        print(os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
