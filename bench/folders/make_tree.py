#!/usr/bin/env python3
"""Generates the benchmark tree: FOLDERS folders (the top folder included) holding FILES empty
files, of which GIFS end in .gif or .GIF. Parents are picked at random with a fixed seed, so
the depths vary as in a real collection."""
import os
import random
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: make_tree.py TREE [FOLDERS FILES GIFS]")
    top = sys.argv[1]
    folders, files, gifs = (int(a) for a in (sys.argv[2:5] or (2000, 100000, 20000)))
    rng = random.Random(2021)
    paths = [top]
    os.makedirs(top, exist_ok=True)
    while len(paths) < folders:
        parent = rng.choice(paths)
        path = os.path.join(parent, "folder %04d" % len(paths))
        os.mkdir(path)
        paths.append(path)
    others = ["txt", "png", "jpg", "bmp"]
    for n in range(files):
        folder = paths[n % folders]
        if n % (files // gifs) == 0:
            ext = "GIF" if n % 7 == 0 else "gif"
        else:
            ext = others[n % len(others)]
        open(os.path.join(folder, "picture %06d.%s" % (n, ext)), "w").close()


if __name__ == "__main__":
    main()
