#!/usr/bin/env python3
"""Writes COUNT bitmaps of WIDTH x HEIGHT into FOLDER: gradients with a disc, different per picture.

usage: make_corpus.py FOLDER COUNT WIDTH HEIGHT
The bench turns them into GIFs with the project's converter.
"""
import struct
import sys


def bitmap(width, height, seed):
    pad = (4 - (width * 3) % 4) % 4
    cx, cy, radius = (seed * 53) % width, (seed * 29) % height, max(2, min(width, height) // 3)
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        gy = (y * 255) // max(1, height - 1)
        line = bytearray()
        for x in range(width):
            gx = (x * 255) // max(1, width - 1)
            if (x - cx) ** 2 + (y - cy) ** 2 < radius * radius:
                b, g, r = (seed * 71) % 256, 255 - gx, (seed * 17 + gy) % 256
            else:
                b, g, r = (gx + seed * 13) % 256, (gy + seed * 7) % 256, (gx + gy + seed * 41) % 256
            line += bytes((b, g, r))
        rows.append(bytes(line) + b"\0" * pad)
    data = b"".join(rows)
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def main():
    folder, count, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    for i in range(count):
        with open(f"{folder}/p{i:04d}.bmp", "wb") as out:
            out.write(bitmap(width, height, i + 1))


if __name__ == "__main__":
    main()
