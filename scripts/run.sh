#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# The release tree, which the test command also builds; only the program is needed here.
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target brindlemark
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting on a virtual screen (xvfb-run)." >&2
    exec xvfb-run -a "$root/build/bin/brindlemark"
fi
exec "$root/build/bin/brindlemark"
