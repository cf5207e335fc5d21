#!/usr/bin/env python3
"""Runs a command and reports the peak memory of it and, separately, of its converter.

usage: process_peaks.py COMMAND...
Prints one line to standard error: "main-peak-kB converter-peak-kB main-own-kB converter-own-kB".
The peaks are the high-water marks of resident memory (VmHWM) of the command's own process and of
the largest descendant named nconvert. The kernel keeps each high-water mark, so a sample taken any
time before a process ends holds its peak up to then; samples every 2 ms miss at most what a
process adds in its last 2 ms. "Own" is the largest resident anonymous memory (RssAnon: heap,
stacks, buffers) seen in a sample, leaving out the pages of the program's and its libraries' files,
which every process that loads them maps and which stay in the page cache either way. The kernel
keeps no high-water mark of it, so it is sampled every 0.2 ms and can miss a shorter peak.
Exits with the command's exit status.
"""
import os
import subprocess
import sys
import time


def status(pid):
    """The process's name, VmHWM and RssAnon in kB, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
    except OSError:
        return None
    hwm = fields.get("VmHWM", "0 kB").split()[0]
    anon = fields.get("RssAnon", "0 kB").split()[0]
    return fields.get("Name", "").strip(), int(hwm), int(anon)


def descendants(pid):
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        kids = [c for c, parent in parents.items() if parent == p]
        found.extend(kids)
        todo.extend(kids)
    return found


def main():
    child = subprocess.Popen(sys.argv[1:])
    main_peak = converter_peak = main_own = converter_own = 0
    known = []
    last_scan = 0.0
    while child.poll() is None:
        now = time.monotonic()
        # New processes are looked for less often than sampled, once a converter is known.
        if now - last_scan > (0.02 if converter_peak else 0.001):
            known = descendants(child.pid)
            last_scan = now
        own = status(child.pid)
        if own:
            main_peak = max(main_peak, own[1])
            main_own = max(main_own, own[2])
        for pid in known:
            seen = status(pid)
            if seen and seen[0] == "nconvert":
                converter_peak = max(converter_peak, seen[1])
                converter_own = max(converter_own, seen[2])
        time.sleep(0.0002)
    print(f"{main_peak} {converter_peak} {main_own} {converter_own}", file=sys.stderr)
    sys.exit(child.returncode)


if __name__ == "__main__":
    main()
