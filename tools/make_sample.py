#!/usr/bin/env python3
"""Draws examples/sample.bmp: a lake at sunset, as a 24-bit BMP.

The picture is meant to show the shade filter: the bright lower sky, the sun, the snow, the haze
and the yellow flowers turn white, while the deep upper sky, the mountains, the trees, the grass
and the red flowers keep their colours.

Only +, -, *, / and sqrt are used on floats (all exactly rounded in IEEE arithmetic) and the noise
comes from an integer hash, so the file is the same byte for byte on every machine.

Usage: tools/make_sample.py [OUTPUT]   (default: examples/sample.bmp of this repository)
"""

import math
import os
import struct
import sys

WIDTH = 400
HEIGHT = 264
HORIZON = 172  # first row of the lake
PIXELS_PER_METRE = 3780

SKY_STOPS = [  # (position from top to horizon, colour)
    (0.00, (18, 22, 70)),
    (0.30, (74, 52, 128)),
    (0.50, (196, 96, 118)),
    (0.68, (250, 160, 92)),
    (1.00, (255, 226, 160)),
]
SUN_CENTRE = (292.0, 112.0)
SUN_RADIUS = 17.0
SUN_COLOUR = (255, 248, 220)
SUN_GLOW_RADIUS = 90.0


def hash_unit(seed, n):
    """A pseudo-random number in [0, 1) for integer n, the same on every platform."""
    h = (n * 374761393 + seed * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return h / 4294967296.0


def value_noise(seed, x):
    """Smooth noise in [0, 1): hashed values at whole x, eased in between."""
    whole = math.floor(x)
    t = x - whole
    t = t * t * (3.0 - 2.0 * t)
    a = hash_unit(seed, whole)
    b = hash_unit(seed, whole + 1)
    return a + (b - a) * t


def ridge_noise(seed, x, scale):
    """Three octaves of value noise, in [0, 1)."""
    return (
        value_noise(seed, x / scale) * 0.57
        + value_noise(seed + 1, x * 2.0 / scale) * 0.29
        + value_noise(seed + 2, x * 4.0 / scale) * 0.14
    )


def mix(colour_a, colour_b, t):
    return tuple(a + (b - a) * t for a, b in zip(colour_a, colour_b))


def clamp_byte(value):
    return max(0, min(255, int(value)))


def sky_colour(x, y):
    position = y / HORIZON
    colour = SKY_STOPS[-1][1]
    for (start, low), (end, high) in zip(SKY_STOPS, SKY_STOPS[1:]):
        if position <= end:
            colour = mix(low, high, (position - start) / (end - start))
            break
    return add_cloud(add_sun(colour, x, y), x, y)


def add_sun(colour, x, y):
    dx = x - SUN_CENTRE[0]
    dy = y - SUN_CENTRE[1]
    distance = math.sqrt(dx * dx + dy * dy)
    if distance <= SUN_RADIUS:
        return SUN_COLOUR
    if distance >= SUN_GLOW_RADIUS:
        return colour
    glow = 1.0 - distance / SUN_GLOW_RADIUS
    return mix(colour, SUN_COLOUR, glow * glow * 0.8)


def add_cloud(colour, x, y):
    """Thin streaks of cloud lit from below, bright enough to turn white."""
    for centre_y, left, right, seed in ((38, 30, 190, 11), (58, 210, 380, 12), (84, 60, 240, 13)):
        if left <= x <= right:
            thickness = 1.0 + 4.0 * value_noise(seed, x / 18.0)
            taper = min(x - left, right - x) / 30.0
            reach = thickness * min(1.0, taper) - abs(y - centre_y)
            if reach > 0:
                return mix(colour, (236, 170, 178), min(1.0, reach / 1.5))
    return colour


def far_ridge(x):
    return HORIZON - 22.0 - 54.0 * ridge_noise(21, x, 70.0)


def middle_ridge(x):
    return HORIZON - 4.0 - 30.0 * ridge_noise(31, x + 500.0, 55.0)


def left_hill(x):
    """The wooded hill on the left; its foot meets the water near x = 140."""
    return HORIZON - 58.0 + x * 0.42 - 10.0 * ridge_noise(41, x, 30.0)


def far_mountain_colour(x, y, top):
    depth = (y - top) / (HORIZON - top)
    snow_line = HORIZON - 42.0 - 6.0 * value_noise(22, x / 6.0)
    if y < snow_line and y - top < 7.0 + 9.0 * value_noise(23, x / 9.0):
        lit = far_ridge(x - 1.0) > far_ridge(x + 1.0)
        return (240, 240, 250) if lit else (168, 170, 205)
    # Haze thickens towards the foot, so the range dissolves into the bright air.
    return mix((118, 92, 148), (178, 146, 178), depth * depth)


def middle_mountain_colour(y, top):
    depth = (y - top) / (HORIZON - top)
    return mix((66, 54, 98), (88, 72, 112), depth)


def land_colour(x, y):
    """The scene above the lake: sky, two mountain ranges, the hill and its trees."""
    tree = tree_colour(HILL_TREES, x, y)
    if tree is not None:
        return tree
    if y >= left_hill(x):
        return hill_colour(x, y)
    middle_top = middle_ridge(x)
    if y >= middle_top:
        return middle_mountain_colour(y, middle_top)
    far_top = far_ridge(x)
    if y >= far_top:
        return far_mountain_colour(x, y, far_top)
    return sky_colour(x, y)


def hill_colour(x, y):
    shade = 0.7 + 0.3 * value_noise(42, x / 4.0 + y * 7.0)
    return mix((12, 30, 20), (38, 82, 46), shade)


def lake_colour(x, y):
    """The mirrored scene, broken by ripples and darkened by the water."""
    row = y - HORIZON
    ripple = (value_noise(51, row * 1.7) - 0.5) * (2.0 + row * 0.12)
    shift = ripple * (3.0 + 4.0 * value_noise(52, x / 23.0 + row * 3.0))
    mirrored = land_colour(min(WIDTH - 1.0, max(0.0, x + shift)), 2 * HORIZON - 1 - y)
    water = mix(mirrored, (20, 44, 78), 0.22 + row * 0.004)
    glint = value_noise(53, x / 2.5 + row * 11.0)
    if abs(x - SUN_CENTRE[0]) < 12.0 + row * 0.25 and glint > 0.62:
        return mix(water, SUN_COLOUR, 0.85)
    return water


def shore_line(x):
    return 226.0 + 14.0 * ridge_noise(61, x, 60.0) - 0.03 * x


def meadow_colour(x, y):
    shade = value_noise(62, x / 3.0 + y * 5.0)
    return mix((28, 62, 24), (60, 108, 40), shade * (y - 210.0) / (HEIGHT - 210.0))


def flower_colour(x, y):
    """Yellow and red flowers scattered on the meadow, or None."""
    cell = (x // 5) * 131 + (y // 4) * 977
    if hash_unit(71, cell) > 0.2 or x % 5 not in (2, 3) or y % 4 not in (1, 2):
        return None
    return (250, 224, 64) if hash_unit(72, cell) < 0.55 else (196, 34, 40)


HILL_TREES = [  # (foot x, foot y, height)
    (14, 150, 40), (30, 160, 46), (48, 156, 38), (64, 166, 40), (82, 162, 32), (98, 170, 30),
    (116, 171, 22), (128, 172, 16),
]
SHORE_TREES = [
    (16, 248, 70), (40, 256, 58), (330, 236, 56), (352, 242, 64), (376, 236, 52), (394, 248, 60),
    (310, 248, 40),
]


def tree_colour(trees, x, y):
    """A layered fir tree, darker on its left, or None where none of the trees stands."""
    for foot_x, foot_y, height in trees:
        if not foot_y - height <= y <= foot_y:
            continue
        from_top = (y - (foot_y - height)) / height
        tier = (from_top * 3.0) % 1.0
        half_width = height * (0.08 + 0.22 * from_top) * (0.55 + 0.45 * tier)
        offset = x - foot_x
        if abs(offset) <= 1.0 and from_top > 0.9:
            return (48, 30, 20)
        if abs(offset) <= half_width and from_top <= 0.9:
            return (10, 38, 22) if offset < 0 else (24, 64, 34)
    return None


def scene_colour(x, y):
    tree = tree_colour(SHORE_TREES, x, y)
    if tree is not None:
        return tree
    if y >= shore_line(x):
        return flower_colour(x, y) or meadow_colour(x, y)
    if y >= HORIZON:
        return lake_colour(x, y)
    return land_colour(x, y)


def bmp_bytes(rows):
    """A 24-bit BMP of rows given top row first, each a list of (red, green, blue)."""
    row_length = (WIDTH * 3 + 3) // 4 * 4
    pixel_bytes = row_length * HEIGHT
    header = struct.pack("<2sIHHI", b"BM", 54 + pixel_bytes, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, pixel_bytes,
                       PIXELS_PER_METRE, PIXELS_PER_METRE, 0, 0)
    body = bytearray()
    for row in reversed(rows):
        for red, green, blue in row:
            body += bytes((clamp_byte(blue), clamp_byte(green), clamp_byte(red)))
        body += bytes(row_length - WIDTH * 3)
    return header + info + bytes(body)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default = os.path.join(root, "examples", "sample.bmp")
    output = sys.argv[1] if len(sys.argv) > 1 else default
    rows = [[scene_colour(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    with open(output, "wb") as file:
        file.write(bmp_bytes(rows))


if __name__ == "__main__":
    main()
