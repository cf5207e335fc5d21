#!/usr/bin/env bash
# The animated join (brindlemark-join --animate) beside what people use today, on the same inputs
# in one run:
#   imagemagick  each input coalesced to frames, the i-th frames appended (an input with fewer
#                frames starts again), written with the first input's delay and -layers Optimize:
#                right only when every input has the same timeline;
#   ffmpeg       hstack of the inputs, palettegen + paletteuse;
#   gifsicle     -O3 applied to our own output, as the size reference.
# Cases (inputs made by frame_paths make): a) two inputs of 10 and 7 frames with different delays,
# b) eight inputs of 30 frames, 320x240, c) fifty small animations, and the same 320x240 input
# twice at 30 and at 300 frames for peak memory. Per tool: wall seconds, output bytes, mean PSNR
# over the frames of the exact reference (timeline_psnr: the inputs' frames as Qt coalesces them,
# each on its own timing) and peak resident memory of the largest process (/usr/bin/time -v).
#
# usage: bench/animated/peers.sh   (builds the bench preset's programs it needs)
# The peers are Debian packages, installed here only for the benchmark:
#   apt-get install imagemagick ffmpeg gifsicle
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ "${1:-}" = imagemagick ]; then
    # imagemagick OUTPUT INPUT...: the append-by-frame recipe, timed as one command.
    out=$2
    shift 2
    tmp=$(mktemp -d)
    counts=()
    most=0
    for k in $(seq 0 $(($# - 1))); do
        input=${*:k+1:1}
        convert "$input" -coalesce +repage "$tmp/$k-%05d.png"
        count=$(find "$tmp" -name "$k-*.png" | wc -l)
        counts+=("$count")
        if ((count > most)); then
            most=$count
        fi
    done
    delay=$(identify -format '%T\n' "$1" | head -n 1)
    for i in $(seq 0 $((most - 1))); do
        frames=()
        for k in "${!counts[@]}"; do
            frames+=("$tmp/$k-$(printf %05d $((i % counts[k]))).png")
        done
        convert "${frames[@]}" +append +repage "$tmp/joined-$(printf %05d "$i").png"
    done
    convert -delay "$delay" -loop 0 "$tmp"/joined-*.png -layers Optimize "$out"
    rm -rf "$tmp"
    exit 0
fi

need=()
command -v convert >/dev/null || need+=(imagemagick)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
command -v gifsicle >/dev/null || need+=(gifsicle)
if ((${#need[@]})); then
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
build=$root/build-bench
cmake --preset bench -S "$root" >/dev/null
cmake --build "$build" --target brindlemark-join nconvert frame_paths timeline_psnr -j 2 >/dev/null
bin=$build/bin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# measure OUTPUT COMMAND...: runs the command under /usr/bin/time; prints "seconds MB bytes".
measure() {
    local out=$1
    shift
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
        echo "failed: $* ($(tail -n 1 "$work/stderr"))" >&2
        echo "- - -"
        return
    }
    read -r seconds kb <"$work/time"
    echo "$seconds $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }') $(stat -c %s "$out")"
}

psnr() {  # psnr CANDIDATE INPUT...
    "$bin/timeline_psnr" "$@" 2>/dev/null | awk '{ print $2 }'
}

printf '| case | tool | seconds | bytes | mean PSNR dB | peak MB |\n|---|---|---|---|---|---|\n'
for case in two eight fifty long30 long300; do
    "$bin/frame_paths" make "$case" "$work/$case" >/dev/null
    inputs=("$work/$case"/*.gif)
    if [[ $case == long* ]]; then
        inputs+=("${inputs[0]}")  # the same animation twice
    fi
    out=$work/out-$case
    mkdir -p "$out"

    read -r s mb bytes <<<"$(measure "$out/joined.gif" \
        "$bin/brindlemark-join" --animate --output "$out" "${inputs[@]}")"
    ours_bytes=$bytes
    echo "| $case | brindlemark-join --animate | $s | $bytes | $(psnr "$out/joined.gif" "${inputs[@]}") | $mb |"

    read -r s mb bytes <<<"$(measure "$out/gifsicle.gif" gifsicle -O3 "$out/joined.gif" -o "$out/gifsicle.gif")"
    echo "| $case | gifsicle -O3 of ours | $s | $bytes ($(awk -v a="$ours_bytes" -v b="$bytes" 'BEGIN { printf "ours %.2fx", a / b }')) | $(psnr "$out/gifsicle.gif" "${inputs[@]}") | $mb |"

    read -r s mb bytes <<<"$(measure "$out/im.gif" bash "$0" imagemagick "$out/im.gif" "${inputs[@]}")"
    echo "| $case | ImageMagick coalesce + append | $s | $bytes | $(psnr "$out/im.gif" "${inputs[@]}") | $mb |"

    streams=""
    for i in "${!inputs[@]}"; do streams+="[$i]"; done
    ffmpeg_inputs=()
    for f in "${inputs[@]}"; do ffmpeg_inputs+=(-i "$f"); done
    read -r s mb bytes <<<"$(measure "$out/ff.gif" ffmpeg -v error -y "${ffmpeg_inputs[@]}" \
        -filter_complex "${streams}hstack=inputs=${#inputs[@]},split[a][b];[a]palettegen[p];[b][p]paletteuse" \
        -loop 0 "$out/ff.gif")"
    echo "| $case | ffmpeg hstack + palettegen/paletteuse | $s | $bytes | $(psnr "$out/ff.gif" "${inputs[@]}") | $mb |"
done
