#!/usr/bin/env python3
"""Writes COUNT 24-bit bitmaps of WIDTH x HEIGHT into FOLDER quickly, for large pictures: each row
is the same band of colours shifted by the row number, different per picture.

usage: make_stripes.py FOLDER COUNT WIDTH HEIGHT
"""
import struct
import sys


def bitmap(path, width, height, seed):
    pad = (4 - (width * 3) % 4) % 4
    band = bytearray()
    for x in range(width + 256):
        band += bytes(((x * 3 + seed * 50) % 256, (x * 5 + seed * 90) % 256, (x + seed * 30) % 256))
    data_size = (width * 3 + pad) * height
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 54 + data_size, 0, 0, 54))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, data_size, 2835, 2835, 0, 0))
        for y in range(height):
            shift = (y % 256) * 3
            out.write(band[shift:shift + width * 3] + b"\0" * pad)


def main():
    folder, count, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    for i in range(count):
        bitmap(f"{folder}/s{i:02d}.bmp", width, height, i + 1)


if __name__ == "__main__":
    main()
