#!/usr/bin/env python3
"""Memory of one nconvert -batch process over many requests.

usage: memory.py NCONVERT REQUESTS FOLDER GIF...

Sends REQUESTS requests in turn over the GIFs: -out bmp of a GIF, -info of it, and every tenth
request -out gif -colors 64 of the bitmap made before; then one large request, -out gif of a
3000 x 3000 bitmap written in FOLDER, to show that its memory is given back. Prints the converter's resident memory
(VmRSS) and peak (VmHWM) from /proc after chosen requests, the wall time per request and the
converter's CPU time (user + system, steadier than wall time on a shared machine).
"""
import os
import struct
import subprocess
import sys
import time


def field(name, value):
    data = value.encode() if isinstance(value, str) else value
    return str(len(data)).encode() + b":" + data + b","


def request(*args):
    return b"".join(field("", a) for a in args) + b"\n"


def memory(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) / 1024
    return values


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def large_bitmap(path, width, height):
    row = bytes((x * 7 + (x >> 4)) % 256 for x in range(width * 3))
    with open(path, "wb") as out:
        size = 54 + width * 3 * height
        out.write(b"BM" + struct.pack("<IHHI", size, 0, 0, 54))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0))
        for y in range(height):
            shift = (y * 3) % len(row)
            out.write(row[shift:] + row[:shift])


def main():
    nconvert, count, folder, gifs = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    process = subprocess.Popen([nconvert, "-batch"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    marks = {1, 100, 300, 1000, 2000, 3000, count}
    errors = 0
    start = time.perf_counter()
    print("| requests | VmRSS MiB | VmHWM MiB |\n| ---: | ---: | ---: |")
    for i in range(1, count + 1):
        gif = gifs[(i // 3) % len(gifs)]
        bitmap = gif[:-3] + "bmp"
        if i % 10 == 0 and os.path.exists(bitmap):
            message = request("-out", "gif", "-colors", "64", bitmap)
        elif i % 2 == 0:
            message = request("-info", gif)
        else:
            message = request("-out", "bmp", gif)
        process.stdin.write(message)
        process.stdin.flush()
        answer = process.stdout.readline()
        if not answer.startswith(b"ok"):
            errors += 1
        if i in marks:
            m = memory(process.pid)
            print(f"| {i} | {m['VmRSS']:.1f} | {m['VmHWM']:.1f} |")
    took = time.perf_counter() - start
    cpu = cpu_seconds(process.pid)
    large = os.path.join(folder, "large.bmp")
    large_bitmap(large, 3000, 3000)
    process.stdin.write(request("-out", "gif", large))
    process.stdin.flush()
    answer = process.stdout.readline().decode().strip()
    m = memory(process.pid)
    print(f"| after -out gif of a 3000 x 3000 bitmap ({answer}) | {m['VmRSS']:.1f} |"
          f" {m['VmHWM']:.1f} |")
    process.stdin.close()
    process.wait()
    print(f"{count} requests in {took:.2f} s ({1000 * took / count:.3f} ms each; converter CPU"
          f" {cpu:.2f} s), {errors} errors, exit status {process.returncode}")


if __name__ == "__main__":
    main()
