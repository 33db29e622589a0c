#!/usr/bin/env python3
"""Draws the language flags shipped in resources/Languages/: 18 x 13 pixels, 24-bit BMP.

Each flag is drawn from its geometry with 8 x 8 samples per pixel, given a slightly darker
edge so it stands out on any background, and magenta (#FF00FF) corners that the launcher
makes transparent. Needs only the Python standard library.

    tools/make-flags.py [output folder]   (default: resources/Languages beside this script)
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 18, 13
SAMPLES = 8
MAGENTA = (255, 0, 255)


def union_flag(u, v):
    """The Union flag in its 60 x 30 design units; u, v run 0..1 over the picture."""
    x, y = u * 60.0, v * 30.0
    blue, white, red = (1, 33, 105), (255, 255, 255), (200, 16, 46)
    if abs(x - 30) < 3 or abs(y - 15) < 3:
        return red
    if abs(x - 30) < 5 or abs(y - 15) < 5:
        return white
    # Signed distances to the two diagonals, positive below them. The red saltire is
    # counterchanged: 2 units wide on the lower side of each white arm in the hoist half and on
    # the upper side in the fly half, inside the 6-unit white one.
    hyp = math.hypot(30, 60)
    for signed in ((60 * y - 30 * x) / hyp, (30 * x + 60 * y - 1800) / hyp):
        if abs(signed) < 3:
            towards_red = signed if x < 30 else -signed
            return red if 0 < towards_red < 2 else white
    return blue


def star(cx, cy, radius, angle, x, y):
    """True when (x, y) lies inside a five-pointed star whose first point faces `angle`."""
    points = []
    for i in range(10):
        r = radius if i % 2 == 0 else radius * 0.382
        a = angle + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def chinese_flag(u, v):
    """The five-star red flag in its 30 x 20 design units. At 18 pixels the large star is
    enlarged and each small star is centred on one pixel, so they stay crisp dots."""
    x, y = u * 30.0, v * 20.0
    red, yellow = (222, 41, 16), (255, 222, 0)
    up = -math.pi / 2
    if star(5.0, 5.4, 4.2, up, x, y):
        return yellow
    for sx, sy in ((10.83, 2.31), (12.5, 3.85), (12.5, 6.92), (10.83, 8.46)):
        # Each small star points at the large one's centre.
        towards = math.atan2(5.4 - sy, 5.0 - sx)
        if star(sx, sy, 1.4, towards, x, y):
            return yellow
    return red


def render(paint):
    pixels = []
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = paint((px + (sx + 0.5) / SAMPLES) / WIDTH, (py + (sy + 0.5) / SAMPLES) / HEIGHT)
                    for c in range(3):
                        total[c] += colour[c]
            row.append(tuple(round(t / SAMPLES / SAMPLES) for t in total))
        pixels.append(row)
    for py in range(HEIGHT):
        for px in range(WIDTH):
            if px in (0, WIDTH - 1) or py in (0, HEIGHT - 1):
                pixels[py][px] = tuple(round(c * 0.7) for c in pixels[py][px])
    for px, py in ((0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1)):
        pixels[py][px] = MAGENTA
    return pixels


def write_bmp(path, pixels):
    stride = (WIDTH * 3 + 3) // 4 * 4
    image = bytearray()
    for row in reversed(pixels):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        image += line + bytes(stride - len(line))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + image)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'Languages')
    os.makedirs(folder, exist_ok=True)
    for name, paint in (('English', union_flag), ('Chinese', chinese_flag)):
        write_bmp(os.path.join(folder, name + '.bmp'), render(paint))


if __name__ == '__main__':
    main()
