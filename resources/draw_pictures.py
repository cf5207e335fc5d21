#!/usr/bin/env python3
"""Draws the program's own pictures into this folder: the two 32x32 arrows of the Move Up and
Move Down buttons (PNG), the hand pointer "HAND-M.CUR" (Windows cursor format, which Qt reads
through its ICO image plug-in) and "drag.ico", the pointer the file list shows while an entry is
dragged to a new place. Standard library only; run it again after changing a drawing."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32

# --- the hand pointer "HAND-M.CUR": '#' outline, '.' fill, anything else transparent -------------------------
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
HAND_COLOURS = {"#": (0, 0, 0, 255), ".": (255, 255, 255, 255)}

# --- the drag pointer "drag.ico": a white up-and-down arrow over three short list lines ---------
# '#' outline, '.' white fill, '=' grey list line; anything else is transparent.
DRAG = [
    "",
    "               #",
    "              #.#",
    "             #...#",
    "            #.....#",
    "           #.......#",
    "          #.........#",
    "         #####...#####",
    "             #...#",
    "             #...#",
    "             #...#",
    "    ======== #...# ========",
    "    ======== #...# ========",
    "             #...#",
    "             #...#",
    "    ======== #...# ========",
    "    ======== #...# ========",
    "             #...#",
    "             #...#",
    "    ======== #...# ========",
    "    ======== #...# ========",
    "             #...#",
    "             #...#",
    "             #...#",
    "         #####...#####",
    "          #.........#",
    "           #.......#",
    "            #.....#",
    "             #...#",
    "              #.#",
    "               #",
]
DRAG_COLOURS = {"#": (0, 0, 0, 255), ".": (255, 255, 255, 255), "=": (96, 96, 96, 200)}



def pixels_from(drawing, colours):
    """The 32x32 pixels of a character drawing; characters without a colour are transparent."""
    rows = []
    for line in drawing + [""] * (SIZE - len(drawing)):
        line = line.ljust(SIZE)[:SIZE]
        rows.append([colours.get(ch, (0, 0, 0, 0)) for ch in line])
    return rows


def icon_file(pixels, hotspot=None):
    """A Windows icon file holding one 32x32 image, or a cursor file when a hotspot is given:
    32-bit BGRA rows bottom-up followed by the 1-bit AND mask."""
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
    # An icon's entry names its planes and bit count where a cursor's names its hotspot.
    kind, fields = (1, (1, 32)) if hotspot is None else (2, hotspot)
    icondir = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, fields[0], fields[1], len(image), 22)
    return icondir + entry + image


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
    for name, data in (("HAND-M.CUR", icon_file(pixels_from(HAND, HAND_COLOURS), HAND_HOTSPOT)),
                       ("drag.ico", icon_file(pixels_from(DRAG, DRAG_COLOURS)))):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    write_png(os.path.join(HERE, "arrow_up.png"), arrow_pixels(flip=False))
    write_png(os.path.join(HERE, "arrow_down.png"), arrow_pixels(flip=True))
