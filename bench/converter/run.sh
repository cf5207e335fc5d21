#!/usr/bin/env bash
# Speed and quality of nconvert side by side with ImageMagick, GraphicsMagick and ffmpeg
# (palettegen/paletteuse) on the same work, from a corpus this script makes itself:
#   GIF to bitmap: 200 small GIFs (240 to 480 pixels a side), one process per file;
#   bitmap to GIF: a photo-like 701 x 14446 composite at every colour count, with and without
#   dithering, scored by PSNR and SSIM against the source.
# Wall time and peak memory come from /usr/bin/time; each run is repeated REPS times (default 2)
# and the fastest kept. Usage: bash bench/converter/run.sh [corpus]   ("corpus" only makes the
# corpus; WORK=/some/folder moves it from /tmp/brindlemark-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${WORK:-/tmp/brindlemark-bench}
reps=${REPS:-2}
build=$root/build-bench

need=()
command -v convert >/dev/null || need+=(imagemagick)
command -v gm >/dev/null || need+=(graphicsmagick)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

echo "== Building nconvert and the bench helpers (bench preset)"
bash "$root/scripts/build.sh" bench >/dev/null
nconvert=$build/bin/nconvert
quality=$build/bin/bench_quality
decode_only=$build/bin/bench_decode_only
mkdir -p "$work"

echo "== Corpus in $work (made once, deterministic)"
corpus=$work/corpus
if [ ! -f "$corpus/done" ]; then
    rm -rf "$corpus" && mkdir -p "$corpus/gifs"
    for i in $(seq 1 200); do
        w=$((240 + (i * 37) % 241)) h=$((240 + (i * 53) % 241))
        case $((i % 3)) in
        0) convert -seed "$i" -size "${w}x${h}" plasma:fractal -blur 0x1 "$corpus/gifs/g$i.gif" ;;
        1) convert -seed "$i" -size "${w}x${h}" gradient:navy-gold -attenuate 0.4 +noise Gaussian \
            "$corpus/gifs/g$i.gif" ;;
        2) convert -seed "$i" -size "${w}x${h}" plasma:tomato-steelblue -swirl 120 "$corpus/gifs/g$i.gif" ;;
        esac
    done
    pieces=()
    for k in $(seq 0 18); do
        piece=$corpus/piece$k.ppm
        case $((k % 3)) in
        0) convert -seed "$((k + 1000))" -size 701x761 plasma:fractal -blur 0x2 "$piece" ;;
        1) convert -seed "$((k + 1000))" -size 701x761 gradient:navy-gold -attenuate 0.3 \
            +noise Gaussian -blur 0x0.7 "$piece" ;;
        2) convert -seed "$((k + 1000))" -size 701x761 plasma:tomato-steelblue -swirl 200 "$piece" ;;
        esac
        pieces+=("$piece")
    done
    convert "${pieces[@]}" -append -crop 701x14446+0+0 +repage -type TrueColor \
        "bmp3:$corpus/composite.bmp"
    rm -f "${pieces[@]}"
    convert "$corpus/composite.bmp" -depth 8 "rgb:$corpus/composite.rgb"
    touch "$corpus/done"
fi
width=701 height=14446
[ "${1:-}" = corpus ] && exit 0
decoded_mib=$(awk -v p=$((width * height)) 'BEGIN { printf "%.1f", p * 4 / 1048576 }')

# measure OUT_VAR command...: fastest wall time of $reps runs and the peak RSS of that run; a run
# over $limit seconds is stopped and reported as "timeout" (GraphicsMagick 1.3.40 without
# dithering takes minutes per megapixel on this composite).
measure() {
    local var=$1 best_t="" best_m="" t m status
    shift
    for _ in $(seq 1 "$reps"); do
        status=0
        /usr/bin/time -f "%e %M" -o "$work/time.txt" timeout "$limit" "$@" >/dev/null \
            2>"$work/stderr.txt" || status=$?
        if [ "$status" -ne 0 ]; then
            [ "$status" -eq 124 ] || echo "failed: $* ($(head -c 300 "$work/stderr.txt"))" >&2
            printf -v "$var" "%s" "$([ "$status" -eq 124 ] && echo timeout || echo failed) -"
            return
        fi
        read -r t m <"$work/time.txt"
        if [ -z "$best_t" ] || awk -v a="$t" -v b="$best_t" 'BEGIN { exit !(a < b) }'; then
            best_t=$t best_m=$m
        fi
    done
    printf -v "$var" "%s %s" "$best_t" "$((best_m / 1024))"
}

echo
echo "== GIF to bitmap: 200 GIFs, one process per file"
run_dir=$work/gif2bmp
gif2bmp() {  # tool: converts every GIF in the current folder
    case $1 in
    nconvert) for f in *.gif; do "$nconvert" -out bmp "$f"; done ;;
    imagemagick) for f in *.gif; do convert "$f" "${f%.gif}.bmp"; done ;;
    graphicsmagick) for f in *.gif; do gm convert "$f" "${f%.gif}.bmp"; done ;;
    ffmpeg) for f in *.gif; do ffmpeg -v error -i "$f" -frames:v 1 -y "${f%.gif}.bmp"; done ;;
    esac
}
export -f gif2bmp
export nconvert
limit=600
printf "%-15s %9s %9s %10s\n" tool "total s" "ms/file" "peak MiB"
declare -A g2b
for tool in nconvert imagemagick graphicsmagick ffmpeg; do
    rm -rf "$run_dir" && cp -r "$corpus/gifs" "$run_dir"
    measure result bash -c "cd '$run_dir' && gif2bmp $tool"
    g2b[$tool]=$result
    read -r t m <<<"$result"
    printf "%-15s %9s %9.2f %10s\n" "$tool" "$t" "$(awk -v t="$t" 'BEGIN { print t * 5 }')" "$m"
done
# The fastest of three: the first run pays for cold caches, which the timed tools above did not.
decode_s=$(for _ in 1 2 3; do "$decode_only" "$corpus"/gifs/*.gif; done |
    awk '{ print $1 }' | sort -g | head -1)
read -r ours_t _ <<<"${g2b[nconvert]}"
printf "decoding alone (in one process, the converter's reader): %s s; nconvert / decoding alone: %.2fx\n" \
    "$decode_s" "$(awk -v a="$ours_t" -v b="$decode_s" 'BEGIN { print a / b }')"
best_peer_t=$(for tool in imagemagick graphicsmagick ffmpeg; do echo "${g2b[$tool]}"; done |
    awk '$1 ~ /^[0-9.]+$/ { print $1 }' | sort -g | head -1)
printf "nconvert / fastest peer: %.2fx\n" "$(awk -v a="$ours_t" -v b="$best_peer_t" 'BEGIN { print a / b }')"

echo
echo "== Bitmap to GIF: ${width} x ${height} composite ($(awk -v p=$((width * height)) 'BEGIN { printf "%.1f", p / 1e6 }') MP, decoded ${decoded_mib} MiB)"
run_dir=$work/bmp2gif
rm -rf "$run_dir" && mkdir -p "$run_dir" && cp "$corpus/composite.bmp" "$run_dir/c.bmp"
bmp2gif() {  # tool colours dither(0/1) output
    local tool=$1 n=$2 dither=$3 out=$4
    case $tool in
    nconvert)
        if [ "$dither" = 1 ]; then "$nconvert" -out gif -dither -colors "$n" "$run_dir/c.bmp"
        else "$nconvert" -out gif -colors "$n" "$run_dir/c.bmp"; fi
        mv "$run_dir/c.gif" "$out" ;;
    imagemagick)
        if [ "$dither" = 1 ]; then convert "$run_dir/c.bmp" -dither FloydSteinberg -colors "$n" "$out"
        else convert "$run_dir/c.bmp" +dither -colors "$n" "$out"; fi ;;
    graphicsmagick)
        if [ "$dither" = 1 ]; then gm convert "$run_dir/c.bmp" -dither -colors "$n" "$out"
        else gm convert "$run_dir/c.bmp" +dither -colors "$n" "$out"; fi ;;
    ffmpeg)
        local mode=none
        [ "$dither" = 1 ] && mode=floyd_steinberg
        ffmpeg -v error -i "$run_dir/c.bmp" -filter_complex \
            "split[a][b];[a]palettegen=max_colors=$n:reserve_transparent=0:stats_mode=full[p];[b][p]paletteuse=dither=$mode" \
            -y "$out" ;;
    esac
}
limit=${PEER_TIMEOUT:-30}
export -f bmp2gif
export run_dir
printf "%-7s %-6s %-15s %7s %9s %8s %7s | %9s %9s %9s %9s\n" colours dither tool "time s" "peak MiB" \
    "PSNR dB" SSIM "t/best" "t/IM" "t/ffmpeg" "dPSNR"
for dither in 0 1; do
    for n in 256 216 128 64 32 16 8; do
        declare -A row=()
        for tool in nconvert imagemagick graphicsmagick ffmpeg; do
            out=$run_dir/$tool-$n-$dither.gif
            measure result bash -c "bmp2gif $tool $n $dither '$out'"
            scores="- -"
            if [ -f "$out" ] && [ "${result%% *}" != timeout ] && [ "${result%% *}" != failed ]; then
                convert "$out" -depth 8 "rgb:$run_dir/out.rgb"
                scores=$("$quality" "$width" "$height" "$corpus/composite.rgb" "$run_dir/out.rgb")
                rm -f "$run_dir/out.rgb"
            fi
            row[$tool]="$result $scores"
        done
        read -r ot om op os <<<"${row[nconvert]}"
        best_t=$(for tool in imagemagick graphicsmagick ffmpeg; do echo "${row[$tool]}"; done | awk '$1 ~ /^[0-9.]+$/ { print $1 }' | sort -g | head -1)
        best_p=$(for tool in imagemagick graphicsmagick ffmpeg; do echo "${row[$tool]}"; done | awk '$3 ~ /^[0-9.]+$/ { print $3 }' | sort -g | tail -1)
        read -r it _ <<<"${row[imagemagick]}"
        read -r ft _ <<<"${row[ffmpeg]}"
        for tool in nconvert imagemagick graphicsmagick ffmpeg; do
            read -r t m p s <<<"${row[$tool]}"
            if [ "$tool" = nconvert ]; then
                printf "%-7s %-6s %-15s %7s %9s %8s %7s | %8.2fx %8.2fx %8.2fx %+9.2f\n" "$n" \
                    "$([ "$dither" = 1 ] && echo yes || echo no)" "$tool" "$t" "$m" "$p" "$s" \
                    "$(awk -v a="$t" -v b="$best_t" 'BEGIN { print a / b }')" \
                    "$(awk -v a="$t" -v b="$it" 'BEGIN { print a / b }')" \
                    "$(awk -v a="$t" -v b="$ft" 'BEGIN { print a / b }')" \
                    "$(awk -v a="$p" -v b="$best_p" 'BEGIN { print a - b }')"
            else
                printf "%-7s %-6s %-15s %7s %9s %8s %7s |\n" "" "" "$tool" "$t" "$m" "$p" "$s"
            fi
        done
        rm -f "$run_dir"/*.gif
    done
done
echo
echo "t/best: nconvert's time over the fastest peer's; dPSNR: nconvert's PSNR minus the best peer's."
echo "Peak memory of nconvert over the decoded picture (${decoded_mib} MiB): see the peak MiB column."
