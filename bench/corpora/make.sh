#!/usr/bin/env bash
# Makes the three picture corpora the converter and join benches share, deterministically (the
# same ImageMagick and fonts give the same files), in FOLDER (made once; delete it to remake):
#   flat/    33 flat-colour pictures as GIFs (buttons, icons, diagrams, charts, window shots with
#            text and anti-aliased edges, many with a transparent background), and flat.bmp, their
#            lossless composite side by side (32-bit with alpha);
#   smooth/  200 smooth fractal and gradient pictures, 160 pixels wide, as GIFs, and smooth.bmp,
#            their composite stacked;
#   photo/   photo.bmp, a photo-like 701 x 14446 composite in full colour, and 30 GIFs cut from
#            it top to bottom.
# Each folder also gets NAME.rgb, the composite as raw RGB over the scoring background (magenta,
# so that a lost or added transparent pixel costs as much as a wrong colour), and NAME.size.
# Usage: bench/corpora/make.sh FOLDER
set -euo pipefail
# ImageMagick as Debian installs it: a program of the same name earlier on the PATH is not used.
export PATH=/usr/bin:$PATH
out=${1:?usage: make.sh FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

source "$here/../magick_policy.sh"
magick_policy "$out/policy"

background=magenta

# finish NAME: the raw RGB reference and the size of NAME/NAME.bmp.
finish() {
    local dir=$out/$1
    convert "$dir/$1.bmp" -background "$background" -flatten -depth 8 "rgb:$dir/$1.rgb"
    identify -format '%w %h\n' "$dir/$1.bmp" >"$dir/$1.size"
}

if [ ! -f "$out/flat/done" ]; then
    echo "corpus: flat pictures" >&2
    rm -rf "$out/flat" && mkdir -p "$out/flat"
    bash "$here/draw_flat.sh" "$out/flat"
    convert "$out"/flat/p*.gif -background none +append -define bmp:format=bmp4 \
        -type TrueColorAlpha "$out/flat/flat.bmp"
    finish flat
    touch "$out/flat/done"
fi

if [ ! -f "$out/smooth/done" ]; then
    echo "corpus: smooth pictures" >&2
    rm -rf "$out/smooth" && mkdir -p "$out/smooth"
    for i in $(seq 1 200); do
        h=$((60 + (i * 67) % 121))
        f=$(printf '%s/smooth/s%03d.gif' "$out" "$i")
        case $((i % 4)) in
        0) convert -seed "$i" -size "160x$h" plasma:fractal -blur 0x3 +dither -colors 256 "$f" ;;
        1) convert -seed "$i" -size "160x$h" plasma:navy-gold -blur 0x4 +dither -colors 256 "$f" ;;
        2) convert -size "160x$h" -define gradient:angle=$((i * 37 % 360)) \
            "gradient:rgb($((i * 53 % 256)),$((i * 97 % 256)),$((i * 31 % 256)))-rgb($((i * 13 % 256)),$((i * 71 % 256)),$((i * 149 % 256)))" \
            +dither -colors 256 "$f" ;;
        3) convert -size "160x$h" "radial-gradient:rgb($((i * 29 % 256)),$((i * 83 % 256)),200)-rgb(20,$((i * 41 % 256)),$((i * 113 % 256)))" \
            -swirl $((i * 7 % 180)) +dither -colors 256 "$f" ;;
        esac
    done
    convert "$out"/smooth/s*.gif -append -type TrueColor "bmp3:$out/smooth/smooth.bmp"
    finish smooth
    touch "$out/smooth/done"
fi

if [ ! -f "$out/photo/done" ]; then
    echo "corpus: photo-like pictures" >&2
    rm -rf "$out/photo" && mkdir -p "$out/photo"
    pieces=()
    for k in $(seq 0 18); do
        piece=$out/photo/piece$k.ppm
        case $((k % 3)) in
        0) convert -seed "$((k + 1000))" -size 701x761 plasma:fractal -blur 0x2 "$piece" ;;
        1) convert -seed "$((k + 1000))" -size 701x761 gradient:navy-gold -attenuate 0.3 \
            +noise Gaussian -blur 0x0.7 "$piece" ;;
        2) convert -seed "$((k + 1000))" -size 701x761 plasma:tomato-steelblue -swirl 200 "$piece" ;;
        esac
        pieces+=("$piece")
    done
    convert "${pieces[@]}" -append -crop 701x14446+0+0 +repage -type TrueColor \
        "bmp3:$out/photo/photo.bmp"
    rm -f "${pieces[@]}"
    # 30 strips of 482 rows (the last 468), each reduced to a GIF as a camera picture would be.
    convert "$out/photo/photo.bmp" -crop 701x482 +repage +adjoin "$out/photo/strip%02d.ppm"
    for strip in "$out"/photo/strip*.ppm; do
        convert "$strip" -colors 256 "${strip%.ppm}.gif"
        rm "$strip"
    done
    finish photo
    touch "$out/photo/done"
fi
