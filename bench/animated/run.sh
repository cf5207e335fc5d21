#!/usr/bin/env bash
# The animated join's architecture, measured: every case of the benchmark through the three paths
# (files: converter processes, all frames on disk; hybrid: inputs' frames from the converter
# process, composites encoded in-process; memory: converter library in-process), then one palette
# for all frames against a palette per frame. long30 and long300 show peak memory from 30 to 300
# frames. Each path runs REPS times (default 3) and the fastest run is kept; it reports wall and
# CPU time (driver and converter processes), peak memory of the driver and of the largest
# converter process, and bytes of bitmaps written.
#
# usage: bench/animated/run.sh [BUILD_DIR]   (default build-bench; configured with BRINDLEMARK_BENCH)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLEMARK_BENCH=ON \
    -DBRINDLEMARK_TESTS=OFF -DBRINDLEMARK_GUI=OFF >/dev/null
cmake --build "$build" --target frame_paths nconvert -j 2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
bench=$build/bin/frame_paths
reps=${REPS:-3}

fastest() {  # runs "$@" REPS times, prints the line of the fastest run
    local best="" line
    for _ in $(seq "$reps"); do
        line=$("$@")
        if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN {
            split(a, x, " "); split(b, y, " "); exit !(x[4] < y[4]) }'; then
            best=$line
        fi
    done
    echo "$best"
}

for case in two eight fifty long30 long300; do
    "$bench" make "$case" "$work/$case"
    echo "== $case: $(ls "$work/$case" | wc -l) inputs, $(du -sk "$work/$case" | cut -f1) KiB"
    fastest "$bench" files "$work/$case" "$build/bin/nconvert"
    fastest "$bench" hybrid "$work/$case" "$build/bin/nconvert"
    fastest "$bench" memory "$work/$case"
done
for case in two eight fifty; do
    echo "== palettes, $case"
    "$bench" palettes "$work/$case"
done
