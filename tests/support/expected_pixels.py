#!/usr/bin/env python3
"""Prints the pixels that the variant reading must give for a BMP file of the BMP Suite or of
tests/data/variants (there: the pixels of the PNG beside it), as independent decoders see them: a line "width height alpha|noalpha", then red, green, blue and alpha bytes, top row
first. Exits 1 when no decoder reads the file.

Pillow decodes what it reads correctly. ImageMagick, at 16 bits per channel, decodes the RLE files
(Pillow 9 misplaces RLE4 nibbles and delta jumps) and the bit fields that Pillow does not read. A
channel's own field value is recovered from the decoder's scaled value and then widened as the
variant reading widens it (see bwshade/load_report.h). ImageMagick puts a field of n bits in the
top n bits of its 16 (an 8-bit field repeated in both bytes), Pillow's 5- and 6-bit fields in the
top bits of its 8, so the field is the top n bits of the sample either way.
Alpha is compared only where the file stores it in an alpha mask.
"""
import os
import struct
import subprocess
import sys

from PIL import Image

MAGICK = {
    "g/pal4rle.bmp", "g/pal8rle.bmp", "q/pal4rlecut.bmp", "q/pal4rletrns.bmp",
    "q/pal8rlecut.bmp", "q/pal8rletrns.bmp", "b/rletopdown.bmp", "q/pal8os2v2-16.bmp",
    "g/rgb32bf.bmp", "q/rgb32h52.bmp", "q/rgba32-2.bmp", "q/rgba32h56.bmp",
    "q/rgb32-111110.bmp", "q/rgb32-7187.bmp", "q/rgba32-1010102.bmp", "q/rgba32-61754.bmp",
    "q/rgba32-81284.bmp", "q/rgb16-231.bmp", "q/rgb16-3103.bmp", "q/rgba16-1924.bmp",
    "q/rgba16-4444.bmp",
}
# Files no decoder here reads, and the file of the same picture that Pillow reads in their place.
TWINS = {"q/rgba32abf.bmp": "q/rgba32-1.bmp", "q/pal8oversizepal.bmp": "g/pal8.bmp"}
# Two bits per pixel, which Pillow's BMP reader refuses: its own 2-bit unpacker reads the rows.
TWO_BITS = {"q/pal2.bmp", "q/pal2color.bmp"}
# OS/2 RLE24, which neither Pillow nor ImageMagick reads: decoded below, by the format's rules.
RLE24 = {"q/rgb24rle24.bmp"}


def info_header(data):
    width, height = struct.unpack_from("<ii", data, 18)
    offset = struct.unpack_from("<I", data, 10)[0]
    return width, height, offset


def decode_two_bits(data):
    width, height, offset = info_header(data)
    header_size = struct.unpack_from("<I", data, 14)[0]
    table = data[14 + header_size:14 + header_size + 16]
    stride = (2 * width + 31) // 32 * 4
    image = Image.frombuffer("P", (width, height), data[offset:offset + stride * height], "raw",
                             "P;2", stride, -1)
    image.putpalette(b"".join(bytes((table[4 * i + 2], table[4 * i + 1], table[4 * i]))
                              for i in range(4)))
    return width, height, image.convert("RGBA").tobytes(), 8


def decode_rle24(data):
    """Runs of a count and one blue, green, red pixel; 0 0 ends a row, 0 1 the picture, 0 2 dx dy
    jumps; 0 n gives n literal pixels padded to an even byte count. Skipped pixels are black."""
    width, height, offset = info_header(data)
    rows = [[(0, 0, 0)] * width for _ in range(height)]
    x, y, i = 0, 0, offset
    while i + 1 < len(data) and y < height:
        count, value = data[i], data[i + 1]
        if count > 0:
            pixel = (data[i + 3], data[i + 2], value)
            i += 4
            for _ in range(count):
                if x < width:
                    rows[y][x] = pixel
                x += 1
        elif value == 0:
            x, y, i = 0, y + 1, i + 2
        elif value == 1:
            break
        elif value == 2:
            x, y, i = x + data[i + 2], y + data[i + 3], i + 4
        else:
            i += 2
            for k in range(value):
                if x < width:
                    rows[y][x] = (data[i + 3 * k + 2], data[i + 3 * k + 1], data[i + 3 * k])
                x += 1
            i += 3 * value + (value % 2)
    out = []
    for row in reversed(rows):
        for red, green, blue in row:
            out += [red, green, blue, 255]
    return width, height, out, 8


def suite_name(path):
    parts = path.replace("\\", "/").split("/")
    return "/".join(parts[-2:])


def layout(data):
    """Bit count and the red, green, blue and alpha masks of bit-field files (None otherwise)."""
    header_size = struct.unpack_from("<I", data, 14)[0]
    if header_size == 12:
        return struct.unpack_from("<H", data, 24)[0], None
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits == 16 and compression == 0:
        return bits, (0x7C00, 0x03E0, 0x001F, 0)
    if compression not in (3, 6):
        return bits, None
    masks = list(struct.unpack_from("<4I", data, 54))
    if compression == 3 and header_size < 56:
        masks[3] = 0
    if bits == 16:
        masks = [mask & 0xFFFF for mask in masks[:3]] + [0]
    return bits, tuple(masks)


def field_bits(mask):
    return bin(mask).count("1")


def widen32(value, bits):
    if bits == 0:
        return 0
    if bits >= 8:
        return value >> (bits - 8)
    filled, length = 0, 0
    while length < 8:
        filled, length = filled << bits | value, length + bits
    return filled >> (length - 8)


def rule16(value, mask):
    if mask == 0:
        return 0
    low = (mask & -mask).bit_length() - 1
    shift = 0
    while mask >> shift > 31:
        shift += 1
    return ((value << low) >> shift) * 8


def decode(path, name):
    """Width, height and RGBA samples with their width in bits."""
    with open(path, "rb") as f:
        data = f.read()
    if name in TWO_BITS:
        return decode_two_bits(data)
    if name in RLE24:
        return decode_rle24(data)
    if name in MAGICK:
        run = subprocess.run(["convert", path, "-depth", "16", "rgba:-"], capture_output=True)
        width, height = identify(path)
        samples = struct.unpack("<%dH" % (len(run.stdout) // 2), run.stdout)
        if len(samples) != 4 * width * height:
            sys.exit(1)
        return width, height, samples, 16
    suite = os.path.dirname(os.path.dirname(os.path.abspath(path)))
    if name in TWINS:
        path = os.path.join(suite, TWINS[name])
    elif name.startswith("variants/"):
        path = path[:-len(".bmp")] + ".png"  # the picture the program saved as this file
    image = Image.open(path)
    image.load()
    width, height = image.size
    return width, height, image.convert("RGBA").tobytes(), 8


def identify(path):
    out = subprocess.run(["identify", "-format", "%w %h\n", path], capture_output=True, text=True)
    width, height = out.stdout.split()[:2]
    return int(width), int(height)


def main():
    path = sys.argv[1]
    name = suite_name(path)
    with open(path, "rb") as f:
        data = f.read()
    bits, masks = layout(data)
    try:
        width, height, samples, sample_bits = decode(path, name)
    except (OSError, ValueError, SyntaxError):
        sys.exit(1)
    fields = [field_bits(mask) for mask in masks] if masks else [8, 8, 8, 0]
    has_alpha = masks is not None and bits == 32 and masks[3] != 0
    out = bytearray()
    for i in range(width * height):
        pixel = samples[4 * i:4 * i + 4]
        for channel in range(4):
            if channel == 3 and not has_alpha:
                out.append(0)
                continue
            # A field wider than the sample keeps only its top bits, all the widening needs.
            n = min(fields[channel], sample_bits)
            value = pixel[channel] >> (sample_bits - n)
            out.append(rule16(value, masks[channel]) if bits == 16 else widen32(value, n))
    sys.stdout.write("%d %d %s\n" % (width, height, "alpha" if has_alpha else "noalpha"))
    sys.stdout.flush()
    sys.stdout.buffer.write(bytes(out))


main()
