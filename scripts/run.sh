#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build" -DBRINDLEMARK_TESTS=OFF
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting on a virtual screen (xvfb-run)." >&2
    exec xvfb-run -a "$root/build/bin/brindlemark"
fi
exec "$root/build/bin/brindlemark"
