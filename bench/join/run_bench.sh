#!/usr/bin/env bash
# Join bench: brindlemark-join against ImageMagick on generated corpora.
#
#   bench/join/run_bench.sh [BUILD_DIR]      (default: the bench preset's build-bench, built first)
#
# Corpora: small and large gradient pictures made here, and the pieces of the three kinds of
# bench/corpora/make.sh, joined as they were cut: 33 flat-colour pictures with transparency side
# by side, 200 smooth gradients stacked, 30 strips of a photo-like picture stacked. For each it
# prints wall time (the median of REPS runs, default 3), time per entry, peak memory (largest
# process, from /usr/bin/time), peak memory over the composite's size (width x height x 3 bytes,
# the composite bitmap), PSNR and SSIM of the output against the lossless composite, and the
# output's size, for brindlemark-join and for
# `convert FILES -background FILL +append|-append +repage -flatten +dither -colors 256 out.gif`
# (the join does not dither by default either), FILL the join's own background: transparent parts
# and uncovered space show it in both.
set -euo pipefail
source "$(dirname "$0")/common.sh" "${1:-}"

if ! [ -x /usr/bin/convert ] || ! command -v compare >/dev/null; then
    apt-get install -y imagemagick >/dev/null
fi
im=/usr/bin/convert

quality=$build/bin/bench_quality
[ -x "$quality" ] || { echo "build bench_quality (BRINDLEMARK_BENCH) first" >&2; exit 2; }

# The three corpus kinds, shared with the converter bench (made once under CORPORA_DIR); the
# script also writes the ImageMagick policy that lifts the distribution's 16K-pixel cap.
corpora=${CORPORA_DIR:-/tmp/brindlemark-bench/corpora}
bash "$here/../corpora/make.sh" "$corpora"
export MAGICK_CONFIGURE_PATH=$corpora/policy

# corpus NAME COUNT WIDTH HEIGHT: GIFs made by the project's converter from generated bitmaps.
corpus() {
    local dir=$work/$1
    mkdir -p "$dir"
    python3 "$here/make_corpus.py" "$dir" "$2" "$3" "$4"
    for bmp in "$dir"/*.bmp; do
        "$nconvert" -out gif "$bmp" >/dev/null 2>&1
        rm "$bmp"
    done
}

# measure OUT_VAR COMMAND...: runs COMMAND REPS times (default 3), sets "seconds kilobytes" of the
# run of median time; the join's output in $clean_dir, when set, is removed before each run.
reps=${REPS:-3}
measure() {
    local var=$1 runs=()
    shift
    for _ in $(seq 1 "$reps"); do
        [ -z "${clean_dir:-}" ] || rm -f "$clean_dir"/joined*.gif
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
            { cat "$work/stderr.txt" >&2; return 1; }
        runs+=("$(tail -1 "$work/time.txt")")
    done
    printf -v "$var" '%s' "$(printf '%s\n' "${runs[@]}" | sort -g | sed -n "$(((reps + 1) / 2))p")"
}

# The join's background: a 1 x 1 and a 1 x 2 picture side by side leave one pixel uncovered.
mkdir -p "$work/probe"
"$im" -size 1x1 xc:red "$work/probe/a.gif"
"$im" -size 1x2 xc:red "$work/probe/b.gif"
"$join_cmd" --output "$work/probe" "$work/probe/a.gif" "$work/probe/b.gif" >/dev/null
fill=$("$im" "$work/probe/joined.gif" -format '%[pixel:p{0,1}]' info:)

# scores REFERENCE CANDIDATE: "PSNR SSIM" of CANDIDATE against REFERENCE (same size).
scores() {
    local w h
    read -r w h < <(identify -format '%w %h\n' "$1")
    "$im" "$1" -depth 8 "rgb:$work/ref.rgb"
    "$im" "$2" +repage -background "$fill" -flatten -depth 8 "rgb:$work/out.rgb"
    "$quality" "$w" "$h" "$work/ref.rgb" "$work/out.rgb"
}

printf '%-22s %-11s %8s %9s %9s %8s %9s %7s %9s   %s\n' corpus tool seconds ms/entry peak-MB \
    peak/comp PSNR-dB SSIM kB output
run_case() {  # run_case NAME vertical|horizontal FILE...
    local name=$1 orient=$2
    shift 2
    local files=("$@")
    count=${#files[@]}
    local append=+append flag=()
    if [ "$orient" = vertical ]; then append=-append; flag=(--vertical); fi
    local out=$work/out-$name-$orient
    rm -rf "$out" && mkdir -p "$out"

    "$im" "${files[@]}" -background "$fill" $append +repage -flatten "$out/reference.png"
    local size
    size=$(identify -format '%w %h' "$out/reference.png")
    composite_bytes=$(( ${size% *} * ${size#* } * 3 ))

    local ours
    clean_dir=$out
    measure ours "$join_cmd" "${flag[@]}" --output "$out" "${files[@]}"
    clean_dir=
    local parts=("$out"/joined-*.gif)
    local result=$out/joined.gif ours_bytes
    if [ -e "${parts[0]}" ]; then
        mapfile -t parts < <(ls "$out"/joined-*.gif | sort -t- -k2 -n)
        ours_bytes=$(cat "${parts[@]}" | wc -c)
        "$im" "${parts[@]}" $append +repage "$out/ours.png"
        result=$out/ours.png
    else
        ours_bytes=$(stat -c %s "$result")
    fi
    local theirs
    measure theirs "$im" "${files[@]}" -background "$fill" $append +repage -flatten +dither \
        -colors 256 "$out/magick.gif"

    report "$name" brindlemark "$ours" "$(scores "$out/reference.png" "$result")" "$ours_bytes" \
        "$([ -e "${parts[0]}" ] && echo "${#parts[@]} parts" || echo joined.gif)"
    report "$name" imagemagick "$theirs" "$(scores "$out/reference.png" "$out/magick.gif")" \
        "$(stat -c %s "$out/magick.gif")" magick.gif
}
report() {  # report NAME TOOL "seconds kilobytes" "PSNR SSIM" BYTES OUTPUT
    local seconds=${3% *} kb=${3#* }
    awk -v n="$1" -v t="$2" -v s="$seconds" -v kb="$kb" -v c="$count" -v cb="$composite_bytes" \
        -v q="$4" -v b="$5" -v o="$6" 'BEGIN { split(q, v, " "); printf "%-22s %-11s %8.2f %9.2f %9.1f %8.2fx %9s %7s %9.0f   %s\n",
        n, t, s, 1000 * s / c, kb / 1024, kb * 1024 / cb, v[1], v[2], b / 1000, o }'
}

small() {  # small NAME COUNT WIDTH HEIGHT ORIENT
    [ -d "$work/$1" ] || corpus "$1" "$2" "$3" "$4"
    run_case "$1" "$5" "$work/$1"/*.gif
}
small small-50 50 64 48 horizontal
small small-50 50 64 48 vertical
small small-200 200 64 48 horizontal
small small-200 200 64 48 vertical
small small-800 800 64 48 horizontal
small small-800 800 64 48 vertical
small large-25 25 800 600 horizontal
run_case flat-33 horizontal "$corpora"/flat/p*.gif
run_case smooth-200 vertical "$corpora"/smooth/s*.gif
run_case photo-30 vertical "$corpora"/photo/strip*.gif
