#!/usr/bin/env bash
# Checks that two nconvert builds write the same GIFs, byte for byte: for a change meant to make
# the converter faster without changing what it writes. Run by hand:
#   bash bench/converter/same_output.sh REFERENCE_NCONVERT NEW_NCONVERT
# Pictures: the three composites of bench/corpora/make.sh (flat with transparency, smooth
# gradients, photo-like), the composites of 50 and 200 small generated GIFs side by side
# (64 x 48 each, made by the reference build, as the join bench makes them), one small picture
# alone, one with fewer colours than any count and one whose k-means passes leave a colour
# without entries; each at 256, 64, 16 and 8 colours, with and without -dither.
# WORK=/some/folder moves the pictures from /tmp/brindlemark-bench, COLOURS=256,8 and DITHER=0 or
# 1 narrow the set. Exit status 1 when any pair differs.
set -euo pipefail
# ImageMagick as Debian installs it, for the composites.
export PATH=/usr/bin:$PATH
reference=${1:?usage: same_output.sh REFERENCE_NCONVERT NEW_NCONVERT}
candidate=${2:?usage: same_output.sh REFERENCE_NCONVERT NEW_NCONVERT}
[ -x "$reference" ] && [ -x "$candidate" ] || { echo "both nconverts must be programs" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:-/tmp/brindlemark-bench}
IFS=, read -r -a counts <<<"${COLOURS:-256,64,16,8}"
IFS=, read -r -a ditherings <<<"${DITHER:-0,1}"

bash "$here/../corpora/make.sh" "$work/corpora"
export MAGICK_CONFIGURE_PATH=$work/corpora/policy
pictures=$work/same-output
mkdir -p "$pictures"
# small COUNT: the composite of COUNT small GIFs side by side, as a 24-bit bitmap.
small() {
    local dir=$pictures/small-$1
    if [ ! -f "$dir/done" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        python3 "$here/../join/make_corpus.py" "$dir" "$1" 64 48
        for bmp in "$dir"/*.bmp; do
            "$reference" -out gif "$bmp" >/dev/null
            rm "$bmp"
        done
        convert "$dir"/p*.gif +append -type TrueColor "bmp3:$dir/composite.bmp"
        touch "$dir/done"
    fi
}
small 50
small 200
if [ ! -f "$pictures/single/done" ]; then
    rm -rf "$pictures/single" && mkdir -p "$pictures/single"
    python3 "$here/../join/make_corpus.py" "$pictures/single" 1 64 48
    convert -size 40x30 xc:navy -fill gold -draw 'rectangle 5,5 20,20' -fill white \
        -draw 'circle 30,15 34,15' +antialias -type TrueColor "bmp3:$pictures/single/few.bmp"
    touch "$pictures/single/done"
fi
# runs.bmp: 35 colours in runs of a few to 1500 pixels, where the k-means passes at 16 colours
# leave a colour without entries and move it (a branch no other picture here reaches).
if [ ! -f "$pictures/runs/done" ]; then
    rm -rf "$pictures/runs" && mkdir -p "$pictures/runs"
    python3 - "$pictures/runs/runs.bmp" <<'PYTHON'
import struct
import sys

runs = ("42bd5c:1 09d1a0:1 7d396d:5 4d4461:1 9bf995:1 ac191b:30 4eeff2:1 964884:1500 ed84e0:1500 "
        "18744a:30 8e6ca1:1 ba9303:2 22ca87:1 e3c947:1 c71b7c:5 cf96c6:200 e75228:1 954398:1 "
        "a46ba5:200 25c445:1 89c133:5 815648:5 26ee7f:5 4271d9:1500 5b1d40:2 3e9d6f:1 641975:1500 "
        "b591c9:1 0983b5:2 53cb9b:2 c51358:1500 6a3ce2:1 da886c:30 a17430:5 58d3a9:22")
pixels = []
for run in runs.split():
    colour, count = run.split(":")
    r, g, b = bytes.fromhex(colour)
    pixels += [bytes((b, g, r))] * int(count)
width = 32
height = len(pixels) // width
rows = [b"".join(pixels[y * width:(y + 1) * width]) for y in range(height - 1, -1, -1)]
data = b"".join(rows)
header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(sys.argv[1], "wb") as out:
    out.write(header + info + data)
PYTHON
    touch "$pictures/runs/done"
fi
inputs=("$work/corpora/flat/flat.bmp" "$work/corpora/smooth/smooth.bmp"
    "$work/corpora/photo/photo.bmp" "$pictures/small-50/composite.bmp"
    "$pictures/small-200/composite.bmp" "$pictures/single/p0000.bmp" "$pictures/single/few.bmp"
    "$pictures/runs/runs.bmp")

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/reference" "$out/candidate"
same=0 differ=0
for input in "${inputs[@]}"; do
    for count in "${counts[@]}"; do
        for dither in "${ditherings[@]}"; do
            flags=(-out gif -colors "$count")
            [ "$dither" = 1 ] && flags+=(-dither)
            for build in reference candidate; do
                cp "$input" "$out/$build/picture.bmp"
                program=$reference
                [ "$build" = candidate ] && program=$candidate
                "$program" "${flags[@]}" "$out/$build/picture.bmp" >/dev/null
            done
            label="$(basename "$(dirname "$input")")/$(basename "$input") $count colours dither=$dither"
            if cmp -s "$out/reference/picture.gif" "$out/candidate/picture.gif"; then
                same=$((same + 1))
            else
                differ=$((differ + 1))
                echo "DIFFERENT: $label"
            fi
        done
    done
done
echo "$same pairs the same, $differ different"
[ "$differ" = 0 ]
