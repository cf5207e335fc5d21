#!/usr/bin/env bash
# Benchmark of the folder add: generates a tree of 2,000 folders and 100,000 files (20,000 of them
# *.gif) and compares listing + adding the matches with the program's code against
# `find TREE -iname '*.gif'`, both timed in this run on a warm cache (best of three); then times the
# folder add over one folder that holds 20,000 *.gif.
#
# usage: bench/folders/run.sh   (builds the bench preset, build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-bench
bash "$root/scripts/build.sh" bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
python3 "$root/bench/folders/make_tree.py" "$tree" 2000 100000 20000
echo "tree: $(find "$tree" -type d | wc -l) folders, $(find "$tree" -type f | wc -l) files," \
    "$(find "$tree" -type f -iname '*.gif' | wc -l) *.gif"

best_find=""
best_add=""
for run in 1 2 3; do
    start=$(date +%s%N)
    find "$tree" -iname '*.gif' >/dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ -z "$best_find" ] || [ "$ms" -lt "$best_find" ] && best_find=$ms
    out=$("$build/bin/folder_bench" "$tree")
    add=$(echo "$out" | awk '/^add_ms/ {printf "%d", $2}')
    [ -z "$best_add" ] || [ "$add" -lt "$best_add" ] && best_add=$add
    echo "run $run: find ${ms} ms; $(echo "$out" | grep -v '^add_ms' | tr '\n' ';')"
done
echo "best: find ${best_find} ms, folder add ${best_add} ms"

# One folder holding all 20,000 matches: the most names the natural-order sort has to put in order
# at once. Reported, not held to a limit.
flat="$work/flat"
python3 "$root/bench/folders/make_tree.py" "$flat" 1 20000 20000
best_flat=""
for run in 1 2 3; do
    out=$("$build/bin/folder_bench" "$flat")
    add=$(echo "$out" | awk '/^add_ms/ {printf "%d", $2}')
    [ -z "$best_flat" ] || [ "$add" -lt "$best_flat" ] && best_flat=$add
done
echo "one folder of 20,000 *.gif: folder add best of three ${best_flat} ms"

awk -v a="$best_add" -v f="$best_find" 'BEGIN {
    r = a / (f > 0 ? f : 1); printf "ratio folder add / find: %.2f (limit 2.00)\n", r; exit (r <= 2.0 ? 0 : 1) }'
