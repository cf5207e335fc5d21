#!/usr/bin/env bash
# Tests the Windows build under Wine, in a Wine prefix of its own inside the build folder:
#   1. the window program on a virtual X screen, with a screenshot (docs/screenshot-windows.png
#      when --screenshot is given);
#   2. the installer: a silent per-user install, the installed batch command joining the sample
#      pictures, then the uninstaller;
#   3. every test program of the project (or those named in BRINDLEMARK_WINDOWS_TESTS, separated
#      by blanks), built for Windows and run by ctest under Wine.
#
#   scripts/windows-test.sh [--screenshot] [BUILD_DIR]   (default: build-windows in the checkout)
#
# It first runs windows-build.sh (minutes once its libraries are cached, a good half hour before).
# Too slow for every CI run; run it before a release and after changes to platform code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
screenshot=""
if [ "${1:-}" = --screenshot ]; then
    screenshot=$root/docs/screenshot-windows.png
    shift
fi
build=$(realpath -m "${1:-$root/build-windows}")
tests=${BRINDLEMARK_WINDOWS_TESTS:-}
# shellcheck source=windows-common.sh
source "$root/scripts/windows-common.sh"

started=$SECONDS
log() { printf '== %s (%ds)\n' "$*" $((SECONDS - started)); }
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

bash "$root/scripts/windows-build.sh" "$build"
windows_wine_prefix "$build/wineprefix"
wine=("$windows_wine")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# A virtual screen for the window; Xvfb picks a free display number and writes it to fd 3.
scratch=$(mktemp -d)
cleanup() {
    "$windows_wineserver" -k 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.2; done
export DISPLAY=:$(cat "$scratch/display")

log "Starting the window on display $DISPLAY"
"${wine[@]}" "$build/bin/brindlemark.exe" >"$scratch/window.log" 2>&1 &
window=""
# Wine's first start after a build can take over a minute on a busy machine.
for _ in $(seq 360); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Brindlemark/ && !/has no name/ { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.5
done
if [ -z "$window" ]; then
    fail "the window did not appear within three minutes"
    cat "$scratch/window.log" >&2
else
    xwininfo -id "$window" | grep -E 'Width|Height'
    sleep 2 # let it paint
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$scratch/window.png"
    echo "window $window: $(file -b "$scratch/window.png")"
    if [ -n "$screenshot" ]; then
        mv "$scratch/window.png" "$screenshot.tmp" && mv "$screenshot.tmp" "$screenshot"
        log "Screenshot: $screenshot"
    fi
fi
"$windows_wineserver" -k 2>/dev/null || true
"$windows_wineserver" -w

log "Installing with the installer, as the user"
setup=$build/Brindlemark-Setup-$version.exe
appdata=$("${wine[@]}" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
installed=$("${wine[@]}" winepath -u "$appdata\\Programs\\Brindlemark" 2>/dev/null)
startmenu=$("${wine[@]}" winepath -u "$("${wine[@]}" cmd /c echo %APPDATA% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Brindlemark.lnk" 2>/dev/null)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brindlemark'
"${wine[@]}" "$setup" /S
"$windows_wineserver" -w
for file in brindlemark.exe brindlemark-join.exe nconvert.exe Uninstall.exe HAND-M.CUR drag.ico \
    Samples/balloons.gif; do
    [ -f "$installed/$file" ] || fail "the installer did not put $file into $installed"
done
[ -f "$startmenu" ] || fail "no Start-menu entry at $startmenu"
"${wine[@]}" reg query "$uninstall_key" /v UninstallString 2>/dev/null | grep -q Uninstall.exe ||
    fail "no uninstaller registered under $uninstall_key"

log "Joining the sample pictures with the installed batch command"
mkdir -p "$scratch/out"
samples=()
width=0
height=0
for picture in "$installed"/Samples/*.gif; do
    samples+=("$(windows_path "$picture")")
    read -r w h < <(file -b "$picture" | sed -n 's/.*, \([0-9]*\) x \([0-9]*\).*/\1 \2/p')
    width=$((width + w))
    height=$((h > height ? h : height))
done
if "${wine[@]}" "$installed/brindlemark-join.exe" --output "$(windows_path "$scratch/out")" \
    "${samples[@]}"; then
    joined=$(file -b "$scratch/out/joined.gif" 2>&1 || true)
    echo "joined.gif: $joined"
    [[ "$joined" == "GIF image data, version 89a, $width x $height" ]] ||
        fail "joined.gif is not the ${width}x$height picture of the ${#samples[@]} samples"
else
    fail "the installed brindlemark-join failed"
fi

log "Uninstalling"
"${wine[@]}" "$installed/Uninstall.exe" /S
"$windows_wineserver" -w
[ ! -e "$installed" ] || fail "the uninstaller left $installed: $(ls -A "$installed")"
[ ! -e "$startmenu" ] || fail "the uninstaller left the Start-menu entry"
! "${wine[@]}" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstaller left $uninstall_key"

log "Building the tests${tests:+: $tests}"
# shellcheck disable=SC2086 # the names are separate words
nice -n 19 cmake --build "$build" -j 2 ${tests:+--target $tests}
log "Running the tests under Wine"
if ! ctest --test-dir "$build" --output-on-failure -j 2 ${tests:+-R "^(${tests// /|})\$"} |
    tee "$build/ctest.log"; then
    fail "unit tests (see $build/ctest.log)"
fi

if ((failures)); then
    log "$failures check(s) failed"
    exit 1
fi
log "All Windows checks passed"
