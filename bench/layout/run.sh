#!/usr/bin/env bash
# The layout's planning time for 1000 and 100,000 pictures (fastest of several runs), built with
# the bench preset as the program ships.
# usage: bench/layout/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/scripts/build.sh" bench >/dev/null
"$root/build-bench/bin/layout_bench"
