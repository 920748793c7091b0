#!/usr/bin/env python3
"""Writes the reference outputs: bmp2bw's for each form of MANIFEST.tsv and the export's for
each input, into tests/data/reference-<name>/.

Run with the build whose bytes are to be kept and the build that makes the forms changed on
purpose since (for example
`make_reference_outputs.py /path/to/a8980a3/build a8980a3 build`); the suite compares its
build's outputs with the files written.
"""
import ctypes
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]

# Small inputs that take each of the pipeline's ways: stored 24-bit rows, indexed rows, top-down
# rows, run-length rows and 16-bit rows.
INPUTS = ["g/rgb24.bmp", "g/pal8.bmp", "g/pal8topdown.bmp", "g/pal4rle.bmp", "g/rgb16-565.bmp"]
FORMS = [
    [],
    ["--depth", "1"],
    ["--depth", "4", "--dither", "atkinson", "--top-down"],
    ["--depth", "8", "--rle", "--grey"],
    ["--depth", "8", "--dither", "bayer", "--no-shade"],
    ["--depth", "16", "--555", "--top-down"],
    ["--depth", "32", "--v5"],
    ["--fit", "40", "--depth", "1", "--dither", "fs"],
]
# The forms whose bytes 1.3 changed, written by the newer build: dithering into grey tables (black
# and white among them) works on each pixel's luma, Bayer keeps table colours, a 124-byte 32-bit
# file of a picture without alpha is opaque, and --fit N resamples (Lanczos-3 widened by the
# reduction) instead of the bilinear rescale. Every other form keeps the reference's bytes.
CHANGED = [
    ["--depth", "1"],
    ["--depth", "8", "--rle", "--grey"],
    ["--depth", "8", "--dither", "bayer", "--no-shade"],
    ["--depth", "32", "--v5"],
    ["--fit", "40", "--depth", "1", "--dither", "fs"],
]


def main():
    build = pathlib.Path(sys.argv[1])
    newer = pathlib.Path(sys.argv[3])
    out = ROOT / "tests/data" / f"reference-{sys.argv[2]}"
    out.mkdir(exist_ok=True)
    library = ctypes.CDLL(str(build / "libbwshade.so"))
    library.BMP2BWShade.argtypes = [ctypes.c_wchar_p, ctypes.c_wchar_p]
    lines = []
    for number, source in enumerate(INPUTS):
        path = ROOT / "tests/data/bmpsuite" / source
        name = f"export-{number}.bmp"
        library.BMP2BWShade(str(path), str(out / name))
        lines.append(f"{name}\t{source}\texport")
        for form_number, form in enumerate(FORMS):
            name = f"bmp2bw-{number}-{form_number}.bmp"
            maker = newer if form in CHANGED else build
            subprocess.run([str(maker / "tools/bmp2bw"), "-q", *form, str(path), str(out / name)],
                           check=True)
            lines.append(f"{name}\t{source}\t{' '.join(form)}")
    (out / "MANIFEST.tsv").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
