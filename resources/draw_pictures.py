#!/usr/bin/env python3
"""Draws the program's own pictures into this folder: the two 32x32 arrows of the Move Up and
Move Down buttons (PNG) and the hand pointer "HAND-M.CUR" (Windows cursor format, which Qt reads
through its ICO image plug-in). Standard library only; run it again after changing a drawing."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32

# --- the hand pointer: '#' outline, '.' fill, anything else transparent -------------------------
HAND = [
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    "    #..#..#..#.#",
    "### #..#..#..#..#",
    "#..##..........#",
    "#...#..........#",
    " #.............#",
    "  #............#",
    "  #...........#",
    "   #..........#",
    "   #.........#",
    "    #........#",
    "    #........#",
    "    ##########",
]
HAND_HOTSPOT = (5, 0)  # the fingertip


def hand_pixels():
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(HAND):
        for x, ch in enumerate(row):
            if ch == "#":
                pixels[y][x] = (0, 0, 0, 255)
            elif ch == ".":
                pixels[y][x] = (255, 255, 255, 255)
    return pixels


def write_cur(path, pixels, hotspot):
    """One 32x32 image, 32-bit BGRA rows bottom-up followed by the 1-bit AND mask."""
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        bits = 0
        for x, (r, g, b, a) in enumerate(row):
            xor += bytes((b, g, r, a))
            if a == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 22)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


# --- the arrows: an outlined blue arrow, antialiased by supersampling ---------------------------
OUTER_UP = [(16, 1.5), (30, 15.5), (22, 15.5), (22, 30.5), (10, 30.5), (10, 15.5), (2, 15.5)]
INNER_UP = [(16, 3.6), (26.6, 14.2), (20.7, 14.2), (20.7, 29.2), (11.3, 29.2), (11.3, 14.2),
            (5.4, 14.2)]
OUTLINE = (10, 40, 120)
FILL_TOP = (110, 170, 255)
FILL_BOTTOM = (20, 90, 210)


def inside(poly, x, y):
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def coverage(poly, px, py, n=4):
    hits = 0
    for sy in range(n):
        for sx in range(n):
            if inside(poly, px + (sx + 0.5) / n, py + (sy + 0.5) / n):
                hits += 1
    return hits / (n * n)


def arrow_pixels(flip):
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            yy = SIZE - 1 - y if flip else y
            outer = coverage(OUTER_UP, x, yy)
            inner = coverage(INNER_UP, x, yy)
            t = yy / (SIZE - 1)
            fill = tuple(round(a + (b - a) * t) for a, b in zip(FILL_TOP, FILL_BOTTOM))
            if flip:
                fill = tuple(round(a + (b - a) * (1 - t)) for a, b in zip(FILL_TOP, FILL_BOTTOM))
            colour = tuple(round(o + (f - o) * inner) for o, f in zip(OUTLINE, fill))
            row.append(colour + (round(255 * outer),))
        pixels.append(row)
    return pixels


def write_png(path, pixels):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


if __name__ == "__main__":
    write_cur(os.path.join(HERE, "HAND-M.CUR"), hand_pixels(), HAND_HOTSPOT)
    write_png(os.path.join(HERE, "arrow_up.png"), arrow_pixels(flip=False))
    write_png(os.path.join(HERE, "arrow_down.png"), arrow_pixels(flip=True))
