#!/usr/bin/env bash
# The converter's picture readers (Debian's libpng, libjpeg-turbo, libwebp, libtiff) against Qt's
# image plugins, all measured in this run:
#   decode time of the same bytes by kind and size, in one process, best of several runs;
#   start-up: "nconvert -out bmp" of a small PNG and JPEG against a Qt program doing the same,
#   one process per file, 300 runs each;
#   the PNG writer's size and time at zlib levels 1, 3, 6 and 9.
# usage: bench/pictures/run.sh [BUILD_DIR]   (default build-bench; configured with BRINDLEMARK_BENCH)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLEMARK_BENCH=ON \
    -DBRINDLEMARK_TESTS=OFF -DBRINDLEMARK_GUI=OFF >/dev/null
cmake --build "$build" --target picture_bench qt_to_bmp nconvert -j 2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "== Decode time (ms, best of several runs)"
"$build/bin/picture_bench" decode

echo
echo "== Start-up: one process per small picture (320x240), 300 runs, ms per run"
"$build/bin/picture_bench" samples "$work"
echo "| picture | nconvert -out bmp | Qt plugins (qt_to_bmp) |"
echo "| --- | --- | --- |"
per_run() {
    local start end
    start=$(date +%s%N)
    for _ in $(seq 300); do "$@" >/dev/null; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.2f", ns / 300 / 1e6 }'
}
for kind in png jpg; do
    ours=$(per_run "$build/bin/nconvert" -out bmp "$work/small.$kind")
    theirs=$(per_run "$build/bin/qt_to_bmp" "$work/small.$kind")
    echo "| small.$kind | $ours | $theirs |"
done
echo "shared libraries loaded: nconvert $(ldd "$build/bin/nconvert" | wc -l)," \
    "qt_to_bmp $(ldd "$build/bin/qt_to_bmp" | wc -l)"

echo
echo "== PNG writer by zlib level"
"$build/bin/picture_bench" png-levels
