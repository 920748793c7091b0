#!/usr/bin/python3
"""How well the dithered pictures keep their tones and colours, beside Pillow.

  (a) Colour error: a photo-like picture (make_inputs.py's rgb24_997x743.bmp, its middle 320 x 240)
      dithered with Floyd-Steinberg to a seven-colour panel's palette by bwshade (code values and
      --linear) and by Pillow's quantize(palette=..., dither=FLOYDSTEINBERG); each result and the
      original blurred (Gaussian, sigma 2, edges repeated), once in code values and once in
      linear light (as the eye mixes the dots' light), and compared in CIELAB (D65, Delta E 1976,
      the mean over the pixels).
  (b) Tone chart: patches of pure colours and greys at 1 bit, 4 greys and 16 greys for every
      method, and Pillow's convert("1") and quantize to the same greys with Floyd-Steinberg;
      each patch's mean luma (0.299 R + 0.587 G + 0.114 B) against the patch's own, the largest
      difference in levels.

Usage: bench/tone_quality.py [--build DIR]   (DIR holds bench/dither_file; default build-bench)
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_inputs  # noqa: E402

PANEL = ["000000", "ffffff", "00ff00", "0000ff", "ff0000", "ffff00", "ff8000"]
FOUR_GREYS = ["000000", "555555", "aaaaaa", "ffffff"]
METHODS = ["fs", "atkinson", "jarvis", "stucki", "burkes", "sierra", "sierra2", "sierra-lite",
           "bayer", "blue-noise", "nearest-luma"]
CHART = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255),
         (32, 32, 32), (100, 100, 100), (128, 128, 128), (200, 200, 200), (200, 120, 40)]
PATCH = 64


def to_light(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def from_light(x):
    c = 12.92 * x if x <= 0.0031308 else 1.055 * x ** (1 / 2.4) - 0.055
    return 255.0 * min(max(c, 0.0), 1.0)


def planes(image):
    """Three lists of floats, red, green, blue."""
    data = image.convert("RGB").tobytes()
    return [list(map(float, data[c::3])) for c in range(3)]


def blur(plane, width, height, sigma=2.0):
    radius = int(3 * sigma)
    weights = [math.exp(-k * k / (2 * sigma * sigma)) for k in range(-radius, radius + 1)]
    total = sum(weights)
    weights = [w / total for w in weights]
    rows = []
    for y in range(height):
        row = plane[y * width:(y + 1) * width]
        padded = [row[0]] * radius + row + [row[-1]] * radius
        rows.append([sum(w * padded[x + k] for k, w in enumerate(weights)) for x in range(width)])
    out = [0.0] * (width * height)
    for x in range(width):
        column = [rows[y][x] for y in range(height)]
        padded = [column[0]] * radius + column + [column[-1]] * radius
        for y in range(height):
            out[y * width + x] = sum(w * padded[y + k] for k, w in enumerate(weights))
    return out


def lab(r, g, b):
    """CIELAB of sRGB code values (floats 0..255), D65."""
    lr, lg, lb = (to_light(min(max(v, 0.0), 255.0)) for v in (r, g, b))
    x = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / 0.95047
    y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb
    z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / 1.08883
    f = [t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116 for t in (x, y, z)]
    return 116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])


def blurred(image, in_light):
    width, height = image.size
    result = []
    for plane in planes(image):
        if in_light:
            plane = [to_light(v) for v in plane]
        plane = blur(plane, width, height)
        result.append([from_light(v) for v in plane] if in_light else plane)
    return result


def mean_delta_e(a, b):
    total = 0.0
    for i in range(len(a[0])):
        la = lab(a[0][i], a[1][i], a[2][i])
        lb = lab(b[0][i], b[1][i], b[2][i])
        total += math.dist(la, lb)
    return total / len(a[0])


def ours(dither_file, source, depth, method, work, extra):
    out = os.path.join(work, "ours.bmp")
    subprocess.run([dither_file, source, out, str(depth), method] + extra, check=True)
    return Image.open(out).convert("RGB")


def pillow_quantized(image, colours):
    palette = Image.new("P", (1, 1))
    flat = [int(c[i:i + 2], 16) for c in colours for i in (0, 2, 4)]
    palette.putpalette(flat + flat[-3:] * (256 - len(colours)))
    return image.convert("RGB").quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG)


def colour_error(dither_file, work):
    full = os.path.join(work, "photo.bmp")
    make_inputs.write_input(full, *make_inputs.INPUTS["rgb24_997x743.bmp"])
    photo = Image.open(full).convert("RGB").crop((338, 251, 658, 491))
    source = os.path.join(work, "crop.bmp")
    photo.save(source)
    results = {
        "bwshade fs": ours(dither_file, source, 4, "fs", work, ["--palette", ",".join(PANEL)]),
        "bwshade fs --linear": ours(dither_file, source, 4, "fs", work,
                                    ["--palette", ",".join(PANEL), "--linear"]),
        "Pillow quantize fs": pillow_quantized(photo, PANEL),
    }
    print("(a) seven-colour palette, Floyd-Steinberg, mean Delta E of the blurred pictures")
    print("%-22s %14s %14s" % ("", "code values", "linear light"))
    reference = {light: blurred(photo, light) for light in (False, True)}
    for name, result in results.items():
        errors = [mean_delta_e(blurred(result, light), reference[light]) for light in (False, True)]
        print("%-22s %14.2f %14.2f" % (name, errors[0], errors[1]))


def luma(r, g, b):
    return 0.299 * r + 0.587 * g + 0.114 * b


def patch_errors(image):
    """The largest difference of a patch's mean luma (its inner half) from the patch's own."""
    data = image.convert("RGB").load()
    worst = 0.0
    for p, colour in enumerate(CHART):
        values = [luma(*data[x, y]) for x in range(p * PATCH + PATCH // 4, p * PATCH + 3 * PATCH // 4)
                  for y in range(PATCH // 4, 3 * PATCH // 4)]
        worst = max(worst, abs(sum(values) / len(values) - luma(*colour)))
    return worst


def tone_chart(dither_file, work):
    chart = Image.new("RGB", (PATCH * len(CHART), PATCH))
    for p, colour in enumerate(CHART):
        chart.paste(colour, (p * PATCH, 0, (p + 1) * PATCH, PATCH))
    source = os.path.join(work, "chart.bmp")
    chart.save(source)
    tables = [("1 bit", 1, []), ("4 greys", 4, ["--palette", ",".join(FOUR_GREYS)]),
              ("16 greys", 4, ["--grey"])]
    print("\n(b) tone chart: largest error of a patch's mean luma, in levels")
    print("%-14s" % "" + "".join("%10s" % name for name, _, _ in tables))
    for method in METHODS:
        row = [patch_errors(ours(dither_file, source, depth, method, work, extra))
               for _, depth, extra in tables]
        print("%-14s" % method + "".join("%10.1f" % e for e in row))
    pillow = [patch_errors(chart.convert("1")), patch_errors(pillow_quantized(chart, FOUR_GREYS)),
              patch_errors(pillow_quantized(chart, ["%02x%02x%02x" % (17 * i, 17 * i, 17 * i)
                                                    for i in range(16)]))]
    print("%-14s" % "Pillow fs" + "".join("%10.1f" % e for e in pillow))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    args = parser.parse_args()
    dither_file = os.path.join(args.build, "bench", "dither_file")
    with tempfile.TemporaryDirectory() as work:
        colour_error(dither_file, work)
        tone_chart(dither_file, work)


if __name__ == "__main__":
    main()
