#!/usr/bin/env python3
"""Draws "drag.ico", the pointer the file list shows while an entry is dragged to a new place: a
32x32 icon (Windows ICO format, 32-bit with alpha) of a white up-and-down arrow with a black
outline over three short list lines. Standard library only; run it again after changing it."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32

# '#' outline, '.' white fill, '=' grey list line; anything else is transparent.
DRAWING = [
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
COLOURS = {"#": (0, 0, 0, 255), ".": (255, 255, 255, 255), "=": (96, 96, 96, 200)}


def pixel_rows():
    rows = []
    for line in DRAWING + [""] * (SIZE - len(DRAWING)):
        line = line.ljust(SIZE)[:SIZE]
        rows.append([COLOURS.get(ch, (0, 0, 0, 0)) for ch in line])
    return rows


def icon_bytes(rows):
    # Bitmap rows go bottom-up, colour as BGRA, followed by the 1-bit transparency mask.
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = 0
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            bits |= (1 << (SIZE - 1 - x)) if a == 0 else 0
        mask += bits.to_bytes(SIZE // 8, "big")
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0,
                       len(colour) + len(mask), 0, 0, 0, 0)
    image = info + bytes(colour) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)  # reserved, type 1 (icon), one image
    offset = len(directory) + 16
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), offset)
    return directory + entry + image


if __name__ == "__main__":
    with open(os.path.join(HERE, "drag.ico"), "wb") as out:
        out.write(icon_bytes(pixel_rows()))
