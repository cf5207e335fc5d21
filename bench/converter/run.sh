#!/usr/bin/env bash
# Speed, quality, size and memory of nconvert side by side with ImageMagick, GraphicsMagick and
# ffmpeg (palettegen/paletteuse) on the same work, from corpora this script makes itself:
#   GIF to bitmap: 200 small GIFs (240 to 480 pixels a side), one process per file;
#   bitmap to GIF: the three composites of bench/corpora/make.sh (flat-colour pictures with
#   transparency, smooth gradients, photo-like) at every colour count, without dithering and with
#   each tool's default dithering, scored by PSNR and SSIM against the source, with file sizes;
#   where nconvert's time goes, step by step (bench/converter/stages.cpp).
# Times are the median of REPS runs (default 3) from /usr/bin/time, with the peak memory and the
# processor time of that run; the tools of one cell take turns (one run of each, REPS rounds), so
# that a change in the machine's load falls on all of them alike, and each composite's table
# starts with the load average. Usage: bash bench/converter/run.sh [corpus]   ("corpus" only makes
# the corpora; WORK=/some/folder moves them from /tmp/brindlemark-bench, CORPORA=flat,smooth
# limits the composites, COLOURS=256,8 the colour counts, DITHER=0 or DITHER=1 one dithering setting,
# PEER_TIMEOUT=seconds stops a slow peer, default 60, SKIP_GIF2BMP=1 leaves out the GIF-to-bitmap
# part, BUILD=folder uses that build's programs as they are instead of building the bench preset,
# RESULTS=file keeps the table of results there).
set -euo pipefail
# The peers as Debian installs them: a program of the same name earlier on the PATH is not measured.
export PATH=/usr/bin:$PATH
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${WORK:-/tmp/brindlemark-bench}
reps=${REPS:-3}
build=${BUILD:-$root/build-bench}
IFS=, read -r -a corpora <<<"${CORPORA:-flat,smooth,photo}"
IFS=, read -r -a ditherings <<<"${DITHER:-0,1}"
IFS=, read -r -a counts <<<"${COLOURS:-256,216,128,64,32,16,8}"

need=()
command -v convert >/dev/null || need+=(imagemagick)
command -v gm >/dev/null || need+=(graphicsmagick)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
[ -x /usr/bin/time ] || need+=(time)
command -v python3 >/dev/null || need+=(python3)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
if [ ${#need[@]} -gt 0 ]; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi

if [ -z "${BUILD:-}" ]; then
    echo "== Building nconvert and the bench helpers (bench preset)"
    bash "$root/scripts/build.sh" bench >/dev/null
fi
nconvert=$build/bin/nconvert
quality=$build/bin/bench_quality
decode_only=$build/bin/bench_decode_only
stages=$build/bin/bench_stages
mkdir -p "$work"

echo "== Corpora in $work (made once, deterministic)"
bash "$root/bench/corpora/make.sh" "$work/corpora"
export MAGICK_CONFIGURE_PATH=$work/corpora/policy
gifs=$work/gifs
if [ ! -f "$gifs/done" ]; then
    rm -rf "$gifs" && mkdir -p "$gifs"
    for i in $(seq 1 200); do
        w=$((240 + (i * 37) % 241)) h=$((240 + (i * 53) % 241))
        case $((i % 3)) in
        0) convert -seed "$i" -size "${w}x${h}" plasma:fractal -blur 0x1 "$gifs/g$i.gif" ;;
        1) convert -seed "$i" -size "${w}x${h}" gradient:navy-gold -attenuate 0.4 +noise Gaussian \
            "$gifs/g$i.gif" ;;
        2) convert -seed "$i" -size "${w}x${h}" plasma:tomato-steelblue -swirl 120 "$gifs/g$i.gif" ;;
        esac
    done
    touch "$gifs/done"
fi
[ "${1:-}" = corpus ] && exit 0
export nconvert

# measure OUT_VAR command...: the median wall time of $reps runs, with the peak RSS (MiB) and the
# processor time (user and system seconds) of that run; a run over $limit seconds is stopped and
# reported as "timeout" (GraphicsMagick 1.3.40 without dithering takes minutes per megapixel on
# photo-like pictures).
measure() {
    local var=$1 status runs=()
    shift
    for _ in $(seq 1 "$reps"); do
        status=0
        /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" timeout "$limit" "$@" >/dev/null \
            2>"$work/stderr.txt" || status=$?
        if [ "$status" -ne 0 ]; then
            [ "$status" -eq 124 ] || echo "failed: $* ($(head -c 300 "$work/stderr.txt"))" >&2
            printf -v "$var" "%s - -" "$([ "$status" -eq 124 ] && echo timeout || echo failed)"
            return
        fi
        runs+=("$(cat "$work/time.txt")")
    done
    printf -v "$var" "%s" "$(printf '%s\n' "${runs[@]}" | sort -g | awk -v n="$reps" \
        'NR == int((n + 1) / 2) { printf "%s %d %.2f", $1, $2 / 1024, $3 + $4 }')"
}

if [ "${SKIP_GIF2BMP:-0}" != 1 ]; then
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
limit=600
printf "%-15s %9s %9s %10s\n" tool "total s" "ms/file" "peak MiB"
declare -A g2b
for tool in nconvert imagemagick graphicsmagick ffmpeg; do
    rm -rf "$run_dir" && cp -r "$gifs" "$run_dir"
    measure result bash -c "cd '$run_dir' && gif2bmp $tool"
    g2b[$tool]=$result
    read -r t m _ <<<"$result"
    printf "%-15s %9s %9.2f %10s\n" "$tool" "$t" "$(awk -v t="$t" 'BEGIN { print t * 5 }')" "$m"
done
# The fastest of three: the first run pays for cold caches, which the timed tools above did not.
decode_s=$(for _ in 1 2 3; do "$decode_only" "$gifs"/*.gif; done |
    awk '{ print $1 }' | sort -g | head -1)
read -r ours_t _ <<<"${g2b[nconvert]}"
printf "decoding alone (in one process, the converter's reader): %s s; nconvert / decoding alone: %.2fx\n" \
    "$decode_s" "$(awk -v a="$ours_t" -v b="$decode_s" 'BEGIN { print a / b }')"
fi

bmp2gif() {  # tool colours dither(0/1) input output transparent(0/1)
    local tool=$1 n=$2 dither=$3 in=$4 out=$5 transparent=$6
    case $tool in
    nconvert)
        local copy=$run_dir/nconvert-in.bmp
        ln -f "$in" "$copy"
        if [ "$dither" = 1 ]; then "$nconvert" -out gif -dither -colors "$n" "$copy"
        else "$nconvert" -out gif -colors "$n" "$copy"; fi
        mv "${copy%.bmp}.gif" "$out" ;;
    imagemagick)
        if [ "$dither" = 1 ]; then convert "$in" -colors "$n" "$out"
        else convert "$in" +dither -colors "$n" "$out"; fi ;;
    graphicsmagick)
        if [ "$dither" = 1 ]; then gm convert "$in" -dither -colors "$n" "$out"
        else gm convert "$in" +dither -colors "$n" "$out"; fi ;;
    ffmpeg)
        local mode=none
        [ "$dither" = 1 ] && mode=sierra2_4a
        ffmpeg -v error -i "$in" -filter_complex \
            "split[a][b];[a]palettegen=max_colors=$n:reserve_transparent=$transparent:stats_mode=full[p];[b][p]paletteuse=dither=$mode" \
            -y "$out" ;;
    esac
}
export -f bmp2gif
limit=${PEER_TIMEOUT:-60}
tools=(nconvert imagemagick graphicsmagick ffmpeg)

# measure_cell COLOURS DITHER INPUT TRANSPARENT: every tool on one cell, one run of each in turn,
# $reps rounds; sets cell[tool] as measure does (a tool that timed out or failed is not run again).
declare -A cell
measure_cell() {
    local n=$1 dither=$2 in=$3 transparent=$4 tool status round
    declare -A runs=()
    cell=()
    for round in $(seq 1 "$reps"); do
        for tool in "${tools[@]}"; do
            [ -z "${cell[$tool]:-}" ] || continue
            status=0
            /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" timeout "$limit" \
                bash -c "bmp2gif $tool $n $dither '$in' '$run_dir/$tool-$n-$dither.gif' $transparent" \
                >/dev/null 2>"$work/stderr.txt" || status=$?
            if [ "$status" -ne 0 ]; then
                [ "$status" -eq 124 ] || echo "failed: $tool $n $dither ($(head -c 300 "$work/stderr.txt"))" >&2
                cell[$tool]="$([ "$status" -eq 124 ] && echo timeout || echo failed) - -"
                continue
            fi
            runs[$tool]+="$(cat "$work/time.txt")"$'\n'
        done
    done
    for tool in "${tools[@]}"; do
        [ -n "${cell[$tool]:-}" ] && continue
        cell[$tool]=$(printf '%s' "${runs[$tool]}" | sort -g | awk -v n="$reps" \
            'NR == int((n + 1) / 2) { printf "%s %d %.2f", $1, $2 / 1024, $3 + $4 }')
    done
}
results=${RESULTS:-$work/results.tsv}
: >"$results"
for corpus in "${corpora[@]}"; do
    dir=$work/corpora/$corpus
    read -r width height <"$dir/$corpus.size"
    transparent=0
    [ "$corpus" = flat ] && transparent=1
    echo
    echo "== Bitmap to GIF: $corpus, $width x $height ($(awk -v p=$((width * height)) 'BEGIN { printf "%.1f MP, %.1f MiB decoded", p / 1e6, p * 4 / 1048576 }'))"
    run_dir=$work/bmp2gif-$corpus
    rm -rf "$run_dir" && mkdir -p "$run_dir"
    export run_dir
    echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
    printf "%-7s %-6s %-15s %7s %6s %9s %8s %7s %9s\n" colours dither tool "time s" "cpu s" \
        "peak MiB" "PSNR dB" SSIM bytes
    for dither in "${ditherings[@]}"; do
        for n in "${counts[@]}"; do
            measure_cell "$n" "$dither" "$dir/$corpus.bmp" "$transparent"
            for tool in "${tools[@]}"; do
                out=$run_dir/$tool-$n-$dither.gif
                result=${cell[$tool]}
                scores="- - -"
                if [ -f "$out" ] && [ "${result%% *}" != timeout ] && [ "${result%% *}" != failed ]; then
                    # Scored over the same background as the reference (see bench/corpora/make.sh).
                    convert "$out" -background magenta -flatten -depth 8 "rgb:$run_dir/out.rgb"
                    scores="$("$quality" "$width" "$height" "$dir/$corpus.rgb" "$run_dir/out.rgb") $(stat -c %s "$out")"
                    rm -f "$run_dir/out.rgb"
                fi
                read -r t m c <<<"$result"
                read -r p s b <<<"$scores"
                printf "%-7s %-6s %-15s %7s %6s %9s %8s %7s %9s\n" "$n" \
                    "$([ "$dither" = 1 ] && echo yes || echo no)" "$tool" "$t" "$c" "$m" "$p" "$s" "$b"
                printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n" "$corpus" "$width" \
                    "$height" "$n" "$dither" "$tool" "$t" "$m" "$p" "$s" "$b" "$c" >>"$results"
                rm -f "$out"
            done
        done
    done
done

echo
echo "== Summary against the best peer of each cell (bench/converter/summarize.py)"
python3 "$root/bench/converter/summarize.py" "$results"

echo
echo "== Where nconvert's time goes, in ms of processor time (median of 3, in-process)"
printf "%-8s %-7s %-6s %7s %9s %7s %7s %7s %6s %7s\n" corpus colours dither decode histogram \
    palette mapping encode write total
for corpus in "${corpora[@]}"; do
    for n in 256 8; do
        for dither in 0 1; do
            "$stages" "$work/corpora/$corpus/$corpus.bmp" "$n" "$dither" 3 |
                awk -v c="$corpus" -v n="$n" -v d="$([ "$dither" = 1 ] && echo yes || echo no)" \
                    '{ v[NR] = $2 } END { printf "%-8s %-7s %-6s %7s %9s %7s %7s %7s %6s %7s\n",
                      c, n, d, v[1], v[2], v[3], v[4], v[5], v[6], v[7] }'
        done
    done
done
