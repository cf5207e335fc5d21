#!/usr/bin/env bash
# Checks that two nconvert builds write the same GIFs, byte for byte: for a change meant to make
# the converter faster without changing what it writes. Run by hand:
#   bash bench/converter/same_output.sh REFERENCE_NCONVERT NEW_NCONVERT
# Pictures: the three composites of bench/corpora/make.sh (flat with transparency, smooth
# gradients, photo-like), the composites of 50 and 200 small generated GIFs side by side
# (64 x 48 each, made by the reference build, as the join bench makes them), one small picture
# alone and one with fewer colours than any count; each at 256, 64, 16 and 8 colours, with and
# without -dither. WORK=/some/folder moves the pictures from /tmp/brindlemark-bench,
# COLOURS=256,8 and DITHER=0 or 1 narrow the set. Exit status 1 when any pair differs.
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
inputs=("$work/corpora/flat/flat.bmp" "$work/corpora/smooth/smooth.bmp"
    "$work/corpora/photo/photo.bmp" "$pictures/small-50/composite.bmp"
    "$pictures/small-200/composite.bmp" "$pictures/single/p0000.bmp" "$pictures/single/few.bmp")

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
