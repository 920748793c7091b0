#!/usr/bin/env python3
"""Writes the reference pixels that the variant reading must give for every BMP file of the BMP
Suite's good and questionable folders and of tests/data/variants, as independent decoders see
them, to tests/data/expected_pixels/<folder>/<name>.pam; with --check, writes nothing and lists
the files whose references the installed decoders no longer give. The suite compares with the
committed references, so that its verdicts do not hang on the decoders installed where it runs.

Each reference is a PAM file (Netpbm P7, top row first): TUPLTYPE RGB_ALPHA where the file stores
alpha in an alpha mask and alpha is compared, RGB otherwise; comment lines name the decoder and
its version.

Pillow decodes what it reads correctly. ImageMagick, at 16 bits per channel, decodes the RLE files
(Pillow 9 misplaces RLE4 nibbles and delta jumps) and the bit fields that Pillow does not read. A
channel's own field value is recovered from the decoder's scaled value and then widened as the
variant reading widens it (see bwshade/load_report.h). ImageMagick puts a field of n bits in the
top n bits of its 16 (an 8-bit field repeated in both bytes), Pillow's 5- and 6-bit fields in the
top bits of its 8, so the field is the top n bits of the sample either way.

Two cut-short RLE files, which ImageMagick 6.9.11-60 (Debian deb12u17) refuses and Pillow 9
misreads, are made from the complete file of the same picture (see made_from_complete_file).
"""
import os
import struct
import sys

from PIL import Image

from decoded_pixels import Refused, magick, magick_version, pillow, pillow_version

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "data")
REFERENCES = os.path.join(DATA, "expected_pixels")
FOLDERS = ("bmpsuite/g", "bmpsuite/q", "variants")

MAGICK = {
    "g/pal4rle.bmp", "g/pal8rle.bmp", "q/pal4rletrns.bmp", "q/pal8rletrns.bmp",
    "b/rletopdown.bmp", "q/pal8os2v2-16.bmp", "g/rgb32bf.bmp", "q/rgb32h52.bmp", "q/rgba32-2.bmp",
    "q/rgba32h56.bmp", "q/rgb32-111110.bmp", "q/rgb32-7187.bmp", "q/rgba32-1010102.bmp",
    "q/rgba32-61754.bmp", "q/rgba32-81284.bmp", "q/rgb16-231.bmp", "q/rgb16-3103.bmp",
    "q/rgba16-1924.bmp", "q/rgba16-4444.bmp",
}
# Files no decoder here reads, and the file of the same picture that Pillow reads in their place.
TWINS = {"q/rgba32abf.bmp": "q/rgba32-1.bmp", "q/pal8oversizepal.bmp": "g/pal8.bmp"}
# Two bits per pixel, which Pillow's BMP reader refuses: its own 2-bit unpacker reads the rows.
TWO_BITS = {"q/pal2.bmp", "q/pal2color.bmp"}
# OS/2 RLE24, which neither Pillow nor ImageMagick reads: decoded below, by the format's rules.
RLE24 = {"q/rgb24rle24.bmp"}
# RLE files whose codes end early, and the complete file of the same picture.
CUT_SHORT = {"q/pal4rlecut.bmp": "g/pal4rle.bmp", "q/pal8rlecut.bmp": "g/pal8rle.bmp"}
# Embedded JPEG and PNG, Huffman 1-D and 64 bits, which the variant reading refuses too.
REFUSED = {"q/pal1huffmsb.bmp", "q/rgb24jpeg.bmp", "q/rgb24png.bmp", "q/rgba64.bmp"}


PILLOW = pillow_version()
MAGICK_VERSION = magick_version()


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


def rle_indices(data):
    """The colour-table indices, bottom row first, that an RLE4 or RLE8 file's codes give, None
    where they give none: runs and absolute runs set theirs within the row (RLE4 alternates the
    two nibbles); end of line, delta jumps and the end of bitmap skip."""
    width, height, offset = info_header(data)
    bits = struct.unpack_from("<H", data, 28)[0]
    rows = [[None] * width for _ in range(height)]
    x, y, i = 0, 0, offset
    while i + 1 < len(data) and y < height:
        count, value = data[i], data[i + 1]
        if count > 0 or value > 2:
            literal = count == 0
            length = value if literal else count
            stored = (length if bits == 8 else (length + 1) // 2) if literal else 0
            for k in range(length):
                byte = data[i + 2 + (k if bits == 8 else k // 2)] if literal else value
                index = byte if bits == 8 else (byte >> 4 if k % 2 == 0 else byte & 15)
                if x + k < width:
                    rows[y][x + k] = index
            x += length
            i += 2 + stored + stored % 2
        elif value == 0:
            x, y, i = 0, y + 1, i + 2
        elif value == 1:
            break
        else:
            x, y, i = x + data[i + 2], y + data[i + 3], i + 4
    return rows


def colour_table(data):
    header_size = struct.unpack_from("<I", data, 14)[0]
    start = 14 + header_size
    _, _, offset = info_header(data)
    return [(data[k + 2], data[k + 1], data[k], 255) for k in range(start, offset - 3, 4)]


def made_from_complete_file(data, complete, name):
    """A cut-short RLE file's pixels, by the rule the variant reading documents: what the codes
    reach is the complete file's picture, and what a delta jump, an end of line or the early end
    of bitmap skips is colour-table entry 0. The file is held to the complete one: every index
    its codes give has, in its own table, the complete file's colour at that place. Its codes end
    with an end of bitmap, so no row is left white as cut off inside its codes."""
    width, height, _ = info_header(data)
    c_width, c_height, c_samples, c_bits = complete
    if (c_width, c_height) != (width, height):
        sys.exit("%s: the complete file's picture has another size" % name)
    table = colour_table(data)
    indices = rle_indices(data)
    out = []
    for top_row in range(height):
        for x in range(width):
            index = indices[height - 1 - top_row][x]
            if index is None:
                out += table[0]
                continue
            i = 4 * (top_row * width + x)
            colour = [sample >> (c_bits - 8) for sample in c_samples[i:i + 3]] + [255]
            if tuple(colour) != table[index]:
                sys.exit("%s: x %d y %d is not the complete file's colour" % (name, x, top_row))
            out += colour
    return width, height, out, 8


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


def decode(folder, name):
    """Width, height, RGBA samples with their width in bits, and how they were made."""
    path = os.path.join(DATA, folder, name)
    key = "%s/%s" % (folder.split("/")[-1], name)
    suite = os.path.join(DATA, "bmpsuite")
    with open(path, "rb") as f:
        data = f.read()
    if key in TWO_BITS:
        return decode_two_bits(data) + ("this script's 2-bit unpacker, with %s" % PILLOW,)
    if key in RLE24:
        return decode_rle24(data) + ("this script's RLE24 decoder",)
    if key in CUT_SHORT:
        complete = magick(os.path.join(suite, CUT_SHORT[key]), 16) + (16,)
        return made_from_complete_file(data, complete, key) + (
            "made from %s as %s reads it (this script's made_from_complete_file)"
            % (CUT_SHORT[key], MAGICK_VERSION),)
    if key in MAGICK:
        return magick(path, 16) + (16, MAGICK_VERSION)
    if key in TWINS:
        twin = TWINS[key]
        return pillow(os.path.join(suite, twin)) + (8, "%s, reading %s" % (PILLOW, twin))
    if folder == "variants":  # the picture the program saved as this file
        png = name[:-len(".bmp")] + ".png"
        return pillow(os.path.join(DATA, folder, png)) + (8, "%s, reading %s" % (PILLOW, png))
    return pillow(path) + (8, PILLOW)


def reference(folder, name):
    """The PAM file of the pixels the variant reading must give for the file."""
    with open(os.path.join(DATA, folder, name), "rb") as f:
        bits, masks = layout(f.read())
    width, height, samples, sample_bits, decoder = decode(folder, name)
    fields = [field_bits(mask) for mask in masks] if masks else [8, 8, 8, 0]
    has_alpha = masks is not None and bits == 32 and masks[3] != 0
    channels = 4 if has_alpha else 3
    out = bytearray()
    for i in range(width * height):
        pixel = samples[4 * i:4 * i + 4]
        for channel in range(channels):
            # A field wider than the sample keeps only its top bits, all the widening needs.
            n = min(fields[channel], sample_bits)
            value = pixel[channel] >> (sample_bits - n)
            out.append(rule16(value, masks[channel]) if bits == 16 else widen32(value, n))
    header = ("P7\n# %s/%s\n# decoder: %s\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\n"
              "TUPLTYPE %s\nENDHDR\n" % (folder, name, decoder, width, height, channels,
                                         "RGB_ALPHA" if has_alpha else "RGB"))
    return header.encode(), bytes(out)


def pixels_of(pam):
    return pam[pam.index(b"ENDHDR\n") + len(b"ENDHDR\n"):], \
        [line for line in pam.split(b"ENDHDR\n")[0].splitlines() if not line.startswith(b"#")]


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] not in ([], ["--check"]):
        sys.exit("usage: expected_pixels.py [--check]")
    stale = []
    for folder in FOLDERS:
        for name in sorted(os.listdir(os.path.join(DATA, folder))):
            key = "%s/%s" % (folder.split("/")[-1], name)
            if not name.endswith(".bmp") or key in REFUSED:
                continue
            target = os.path.join(REFERENCES, folder, name[:-len(".bmp")] + ".pam")
            try:
                header, pixels = reference(folder, name)
            except Refused as refusal:
                stale.append(str(refusal))
                continue
            if check:
                try:
                    with open(target, "rb") as f:
                        committed = pixels_of(f.read())
                except OSError:
                    committed = None
                if committed != pixels_of(header + pixels):
                    stale.append("%s: the decoders now give other pixels" % target)
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(header + pixels)
    for line in stale:
        print(line, file=sys.stderr)
    sys.exit(1 if stale else 0)


main()
