#!/usr/bin/env bash
# The layout's planning time for 1000 and 100,000 pictures (fastest of several runs), in a
# release build.
# usage: bench/layout/run.sh [BUILD_DIR]   (default build-bench; configured with BRINDLEMARK_BENCH)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLEMARK_BENCH=ON \
    -DBRINDLEMARK_TESTS=OFF -DBRINDLEMARK_GUI=OFF >/dev/null
cmake --build "$build" --target layout_bench -j 2 >/dev/null
"$build/bin/layout_bench"
