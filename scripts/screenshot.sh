#!/bin/bash
# Regenerates docs/screenshot.png: the window with a few entries and a job under way, drawn on a
# virtual screen (Xvfb) in Qt's Fusion style, so that the picture does not depend on the desktop
# it is made on. Uses the build tree `build` (or $BUILD_DIR), configured as scripts/build.sh does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" --target brindlemark-screenshot
# QT_QPA_PLATFORM from the caller (offscreen in a test shell) must not replace the virtual screen.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/bin/brindlemark-screenshot" "$root/docs/screenshot.png"
echo "Wrote $root/docs/screenshot.png"
