#!/usr/bin/env python3
"""Packs the program's icon pictures (../icons/brindlemark-<size>.png) into "brindlemark.ico", the
icon Windows shows for the program, its Start-menu entry and its installer. Each picture goes in
as it is: Windows reads PNG data inside an icon file. Standard library only; run it again after
the pictures change."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (32, 48, 128, 256)


def main():
    pictures = []
    for size in SIZES:
        with open(os.path.join(HERE, "..", "icons", f"brindlemark-{size}.png"), "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", data[16:24]) != (size, size):
            raise SystemExit(f"brindlemark-{size}.png is not a {size}x{size} PNG picture")
        pictures.append((size, data))
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    entries = b""
    for size, data in pictures:
        # A side of 256 is written as 0; 32 bits a pixel, one plane, no palette.
        side = size % 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    target = os.path.join(HERE, "brindlemark.ico")
    with open(target + ".tmp", "wb") as f:
        f.write(header + entries + b"".join(data for _, data in pictures))
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()
