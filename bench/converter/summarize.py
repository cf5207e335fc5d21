#!/usr/bin/env python3
"""Summarizes bench/converter/run.sh's bitmap-to-GIF results against the best peer of each cell.

usage: summarize.py results.tsv
Each line of results.tsv: corpus, width, height, colours, dither (0/1), tool, seconds, peak MiB,
PSNR, SSIM, bytes, processor seconds ("-" where a run failed or timed out). Prints one Markdown table per corpus and
then every cell where nconvert is behind: lower PSNR or SSIM than the best peer, slower than the
fastest peer, or a larger file than a peer at that peer's PSNR. nconvert's size at another PSNR is
read off its own curve for the corpus and dither setting (bytes against PSNR over its seven colour
counts, linear between neighbouring points); below its lowest PSNR its smallest file stands in,
which only overstates its size.
"""
import sys
from collections import defaultdict

TOOLS = ["nconvert", "imagemagick", "graphicsmagick", "ffmpeg"]
NAMES = {"nconvert": "nconvert", "imagemagick": "ImageMagick", "graphicsmagick": "GraphicsMagick",
         "ffmpeg": "ffmpeg"}
COUNTS = [256, 216, 128, 64, 32, 16, 8]


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def load(path):
    cells = defaultdict(dict)
    sizes = {}
    for line in open(path):
        f = line.rstrip("\n").split("\t")
        corpus, width, height, n, dither, tool = f[0], int(f[1]), int(f[2]), int(f[3]), int(f[4]), f[5]
        sizes[corpus] = (width, height)
        cells[(corpus, dither, n)][tool] = {"t": number(f[6]), "m": number(f[7]), "p": number(f[8]),
                                            "s": number(f[9]), "b": number(f[10]),
                                            "c": number(f[11]), "status": f[6]}
    return cells, sizes


def bytes_at(curve, psnr):
    """nconvert's file size at `psnr`, from its (PSNR, bytes) points; None above its highest."""
    points = sorted(curve)
    if psnr <= points[0][0]:
        return points[0][1]
    for (p0, b0), (p1, b1) in zip(points, points[1:]):
        if p0 <= psnr <= p1:
            return b0 + (b1 - b0) * (psnr - p0) / (p1 - p0) if p1 > p0 else min(b0, b1)
    return None


def cell_text(r):
    if r is None or r["p"] is None:
        return "-" if r is None else ("timeout" if r["status"] == "timeout" else "failed")
    return (f'{r["t"]:.2f} ({r["c"]:.2f}) / {r["m"]:.0f} / {r["p"]:.2f} / {r["s"]:.4f} / '
            f'{r["b"] / 1000:.0f}')


def main():
    cells, sizes = load(sys.argv[1])
    behind = []
    for corpus, (width, height) in sizes.items():
        rgba_mib = width * height * 4 / 1048576
        print(f"\n{corpus}, {width} x {height}: seconds (processor seconds) / peak MiB / PSNR dB / "
              "SSIM / kB")
        print("\n| colours, dither | " + " | ".join(NAMES[t] for t in TOOLS) + " |")
        print("|---" * (len(TOOLS) + 1) + "|")
        peak = 0
        for dither in (0, 1):
            curve = [(r["p"], r["b"]) for n in COUNTS
                     for r in [cells[(corpus, dither, n)].get("nconvert")] if r and r["p"] is not None]
            for n in COUNTS:
                row = cells.get((corpus, dither, n))
                if not row:
                    continue
                label = f'{n}, {"dither" if dither else "none"}'
                print(f"| {label} | " + " | ".join(cell_text(row.get(t)) for t in TOOLS) + " |")
                ours = row.get("nconvert")
                peers = [row[t] for t in TOOLS[1:] if t in row and row[t]["p"] is not None]
                if not ours or ours["p"] is None or not peers:
                    continue
                peak = max(peak, ours["m"])
                where = f"{corpus} {label}"
                best_p = max(r["p"] for r in peers)
                best_s = max(r["s"] for r in peers)
                fastest = min(r["t"] for r in peers)
                if ours["p"] < best_p:
                    behind.append(f"{where}: PSNR {ours['p']:.2f} < {best_p:.2f}")
                if ours["s"] < best_s:
                    behind.append(f"{where}: SSIM {ours['s']:.4f} < {best_s:.4f}")
                if ours["t"] > fastest:
                    behind.append(f"{where}: {ours['t']:.2f} s > {fastest:.2f} s (processor time "
                                  f"{ours['c']:.2f} s against "
                                  f"{min(r['c'] for r in peers if r['t'] == fastest):.2f} s)")
                for tool in TOOLS[1:]:
                    r = row.get(tool)
                    if r is None or r["p"] is None:
                        continue
                    same = bytes_at(curve, r["p"])
                    if same is None or same > r["b"]:
                        behind.append(f"{where}: at {NAMES[tool]}'s {r['p']:.2f} dB nconvert needs "
                                      f"{'more than its largest file' if same is None else f'{same / 1000:.0f} kB'}"
                                      f" against {r['b'] / 1000:.0f} kB")
        print(f"\nnconvert's peak memory: {peak:.0f} MiB, {peak / rgba_mib:.2f}x the picture's "
              f"{rgba_mib:.1f} MiB of RGBA")
    print("\nCells where nconvert is behind: " + ("none" if not behind else ""))
    for line in behind:
        print("- " + line)


if __name__ == "__main__":
    main()
