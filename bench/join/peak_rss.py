#!/usr/bin/env python3
"""Runs a command and samples the resident memory of it and its children.

usage: peak_rss.py [--every SECONDS] [--series FILE] COMMAND...
Prints one line to standard error: "peak-tree-kB peak-main-kB seconds exit-status", where
peak-tree is the largest sum over the command and all its descendants seen at one sample and
peak-main the command's own largest. With --series, writes "seconds main-kB tree-kB" per sample.
Exits with the command's exit status.
"""
import os
import subprocess
import sys
import time


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/statm") as f:
            return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024
    except OSError:
        return 0


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def tree(pid):
    pids, todo = [], [pid]
    while todo:
        p = todo.pop()
        pids.append(p)
        todo.extend(children(p))
    return pids


def main():
    args = sys.argv[1:]
    every, series = 0.02, None
    while args and args[0].startswith("--"):
        if args[0] == "--every":
            every, args = float(args[1]), args[2:]
        elif args[0] == "--series":
            series, args = args[1], args[2:]
        else:
            break
    start = time.monotonic()
    child = subprocess.Popen(args)
    peak_tree = peak_main = 0
    out = open(series, "w") if series else None
    while child.poll() is None:
        main_kb = rss_kb(child.pid)
        tree_kb = sum(rss_kb(p) for p in tree(child.pid))
        peak_main, peak_tree = max(peak_main, main_kb), max(peak_tree, tree_kb)
        if out:
            out.write(f"{time.monotonic() - start:.2f} {main_kb} {tree_kb}\n")
        time.sleep(every)
    seconds = time.monotonic() - start
    print(f"{peak_tree} {peak_main} {seconds:.2f} {child.returncode}", file=sys.stderr)
    sys.exit(child.returncode)


if __name__ == "__main__":
    main()
