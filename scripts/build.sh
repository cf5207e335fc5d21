#!/usr/bin/env bash
# Configures and builds one tree by its preset in CMakePresets.json:
#   scripts/build.sh PRESET [cmake options...]
# BRINDLEMARK_WERROR=ON in the environment makes every warning an error (the test command sets it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=$1
shift
options=("$@")
[ -z "${BRINDLEMARK_WERROR:-}" ] || options+=("-DBRINDLEMARK_WERROR=$BRINDLEMARK_WERROR")
cd "$root"
cmake --preset "$preset" "${options[@]}" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
