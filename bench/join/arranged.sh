#!/usr/bin/env bash
# Arranged-join bench: brindlemark-join beside ImageMagick's `convert -append` and `montage` with
# the same options, on 200 pictures as GIF inputs and as PNG inputs, and on a 12 x 12 grid.
#
#   bench/join/arranged.sh [BUILD_DIR]      (default: the bench preset's build-bench, built first)
#   BASELINE=OTHER_BUILD_DIR bench/join/arranged.sh ...   also times OTHER_BUILD_DIR's
#                                                        brindlemark-join on the plain joins
#
# One run of each. PSNR is measured against ImageMagick's lossless composite of the same
# arrangement (written as PNG), so a layout that differed from ImageMagick's would show as a low
# PSNR; "inf" means identical pixels.
set -euo pipefail
source "$(dirname "$0")/common.sh" "${1:-}"

# ImageMagick is the bench's peer only; the program never needs it.
if ! [ -x /usr/bin/convert ] || ! [ -x /usr/bin/montage ] || ! command -v compare >/dev/null; then
    apt-get install -y imagemagick >/dev/null
fi
source "$here/../magick_policy.sh"
magick_policy "$work/policy"

# corpus NAME COUNT EXTENSION: pictures of 64 x 48 made by the project's converter.
corpus() {
    local dir=$work/$1
    mkdir -p "$dir"
    python3 "$here/make_corpus.py" "$dir" "$2" 64 48
    for bmp in "$dir"/*.bmp; do
        "$nconvert" -out "$3" "$bmp" >/dev/null
        rm "$bmp"
    done
}
corpus gif-200 200 gif
corpus png-200 200 png
corpus png-144 144 png

seconds() {  # seconds COMMAND...: wall time of one run
    /usr/bin/time -f %e -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
        { cat "$work/stderr.txt" >&2; return 1; }
    tail -1 "$work/time.txt"
}
psnr() {
    compare -metric PSNR "$1" "$2" null: 2>&1 || true
}

printf '| case | brindlemark-join s / PSNR dB | ImageMagick s / PSNR dB | ImageMagick command |\n'
printf '|---|---|---|---|\n'
# command TEMPLATE OUT: the words of TEMPLATE into the array `cmd`, @FILES@ standing for every
# file of the case and @OUT@ for OUT.
command_of() {
    cmd=()
    local word
    for word in $1; do
        case $word in
            @FILES@) cmd+=("${files[@]}") ;;
            @OUT@) cmd+=("$2") ;;
            *) cmd+=("$word") ;;
        esac
    done
}
# row NAME EXT "OUR OPTIONS" "IM TEMPLATE" "IM REFERENCE TEMPLATE" CORPUS
row() {
    local name=$1 ext=$2 ours=$3 theirs=$4 reference=$5
    local out=$work/out-${name//[^a-z0-9]/-}
    rm -rf "$out" && mkdir -p "$out"
    files=("$work/$6"/*)
    command_of "$reference" "$out/reference.png"
    "${cmd[@]}"
    local our_seconds im_seconds
    # shellcheck disable=SC2086
    our_seconds=$(seconds "$join_cmd" $ours --output "$out" "${files[@]}")
    command_of "$theirs" "$out/magick.$ext"
    im_seconds=$(seconds "${cmd[@]}")
    printf '| %s | %s / %s | %s / %s | `%s` |\n' "$name" \
        "$our_seconds" "$(psnr "$out/joined.$ext" "$out/reference.png")" \
        "$im_seconds" "$(psnr "$out/magick.$ext" "$out/reference.png")" \
        "$(sed "s/@FILES@/FILES/; s/@OUT@/out.$ext/" <<<"$theirs")"
}

row "200 GIF inputs, stacked, 256 colours" gif "--vertical" \
    "convert @FILES@ -append -colors 256 @OUT@" "convert @FILES@ -append @OUT@" gif-200
row "200 PNG inputs, stacked, 256 colours" gif "--vertical" \
    "convert @FILES@ -append -colors 256 @OUT@" "convert @FILES@ -append @OUT@" png-200
row "200 PNG inputs, stacked, PNG result" png "--vertical --format png" \
    "convert @FILES@ -append @OUT@" "convert @FILES@ -append @OUT@" png-200
row "200 PNG inputs, stacked, gap 4, margin 2, white" gif \
    "--vertical --gap 4 --margin 2 --background #ffffff" \
    "montage @FILES@ -tile 1x -geometry +2+2 -background white -colors 256 @OUT@" \
    "montage @FILES@ -tile 1x -geometry +2+2 -background white @OUT@" png-200
row "12 x 12 grid, gap 4, margin 2, centred, white" gif \
    "--per-line 12 --gap 4 --margin 2 --align center --background #ffffff" \
    "montage @FILES@ -tile 12x -geometry +2+2 -background white -colors 256 @OUT@" \
    "montage @FILES@ -tile 12x -geometry +2+2 -background white @OUT@" png-144
row "12 x 12 grid, gap 4, margin 2, PNG result" png \
    "--per-line 12 --gap 4 --margin 2 --background #ffffff --format png" \
    "montage @FILES@ -tile 12x -geometry +2+2 -background white @OUT@" \
    "montage @FILES@ -tile 12x -geometry +2+2 -background white @OUT@" png-144

# One converter process per job against one per picture: the same plain joins by another build.
if [ -n "${BASELINE:-}" ]; then
    baseline=$(cd "$BASELINE" && pwd)/bin/brindlemark-join
    printf '\n| plain join | this build s | %s s |\n|---|---|---|\n' "$BASELINE"
    for corpus_name in gif-200 png-200; do
        for run in 1 2 3; do
            out=$work/plain && rm -rf "$out" && mkdir -p "$out"
            files=("$work/$corpus_name"/*)
            now=$(seconds "$join_cmd" --vertical --output "$out" "${files[@]}")
            rm -rf "$out" && mkdir -p "$out"
            before=$(seconds "$baseline" --vertical --output "$out" "${files[@]}")
            printf '| %s, stacked, run %s | %s | %s |\n' "$corpus_name" "$run" "$now" "$before"
        done
    done
fi
