#!/usr/bin/env bash
# Join bench: brindlemark-join against ImageMagick and ffmpeg on generated corpora.
#
#   bench/join/run_bench.sh [BUILD_DIR]      (default: the bench preset's build-bench, built first)
#
# Corpora: small and large gradient pictures made here, and the pieces of the three kinds of
# bench/corpora/make.sh, joined as they were cut: 33 flat-colour pictures with transparency side
# by side, 200 smooth gradients stacked, 30 strips of a photo-like picture stacked. For each it
# prints wall time (the median of REPS runs, default 3; the three tools take turns, one run of
# each per round, so that a change in the machine's load falls on all of them), time per entry,
# peak memory (largest process; both from timed_run.py), that peak over the composite's RGBA size
# (width x height x 4 bytes), PSNR and SSIM of the output against the lossless composite, and the
# output's size, for brindlemark-join, for
# `convert FILES -background FILL +append|-append +repage -flatten +dither -colors 256 out.gif`
# and for ffmpeg's `xstack` over FILL then `palettegen`/`paletteuse=dither=none` (the join does not
# dither by default either; up to FFMPEG_MAX_INPUTS pictures, default 200), FILL the join's own
# background: transparent parts and uncovered space show it in all three. One more run of the
# join gives the peak of the join process and of its converter apart (process_peaks.py), and the
# join's time over each peer's is printed from the medians before they are rounded.
# CASES=small-50,flat-33 limits the run to those corpora; REPS=n sets the rounds, QUICK_REPS=n
# the rounds of a corpus whose join's first run took at most 0.1 s.
set -euo pipefail
source "$(dirname "$0")/common.sh" "${1:-}"

if ! [ -x /usr/bin/convert ] || ! command -v compare >/dev/null; then
    apt-get install -y imagemagick >/dev/null
fi
command -v ffmpeg >/dev/null || apt-get install -y ffmpeg >/dev/null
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

# time_into ARRAY COMMAND...: runs COMMAND once and appends "seconds kilobytes" to ARRAY: its wall
# time from spawning it to reaping it, and the peak of its largest process (timed_run.py).
time_into() {
    local -n into=$1
    shift
    local measured
    measured=$(python3 "$here/timed_run.py" "$work/stderr.txt" "$@") ||
        { cat "$work/stderr.txt" >&2; return 1; }
    into+=("$measured")
}
# median ARRAY: the run of median time.
median() {
    local -n runs=$1
    printf '%s\n' "${runs[@]}" | sort -g | sed -n "$(((${#runs[@]} + 1) / 2))p"
}
reps=${REPS:-3}
# The join's background: a 1 x 1 and a 1 x 2 picture side by side leave one pixel uncovered.
mkdir -p "$work/probe"
"$im" -size 1x1 xc:red "$work/probe/a.gif"
"$im" -size 1x2 xc:red "$work/probe/b.gif"
"$join_cmd" --output "$work/probe" "$work/probe/a.gif" "$work/probe/b.gif" >/dev/null
fill=$("$im" "$work/probe/joined.gif" -format '%[pixel:p{0,1}]' info:)
fill_hex=$("$im" "$work/probe/joined.gif" -format '%[hex:p{0,1}]' info:)
fill_hex=${fill_hex:0:6}
# What the join's processes hold whatever the pictures: their peaks joining those two pixels.
mkdir -p "$work/probe-peaks"
python3 "$here/process_peaks.py" "$join_cmd" --output "$work/probe-peaks" "$work/probe/a.gif" \
    "$work/probe/b.gif" >/dev/null 2>"$work/peaks.txt"
read -r join_peak converter_peak join_own converter_own < <(tail -1 "$work/peaks.txt")
echo "the join of two pictures of 1 and 2 pixels: join process $(awk -v p="$join_peak" -v o="$join_own" \
    'BEGIN { printf "%.1f MB, own %.2f MB", p / 1024, o / 1024 }'), converter $(awk -v p="$converter_peak" \
    -v o="$converter_own" 'BEGIN { printf "%.1f MB, own %.2f MB", p / 1024, o / 1024 }')"

# ffmpeg_layout ORIENT FILE...: xstack's layout of the files side by side or stacked, from their
# sizes, so that the timed ffmpeg run reads none of them twice.
ffmpeg_layout() {
    local orient=$1 layout="" at=0 w h
    shift
    for f in "$@"; do
        read -r w h < <(identify -format '%w %h\n' "$f[0]")
        if [ "$orient" = vertical ]; then layout+="${layout:+|}0_$at"; at=$((at + h))
        else layout+="${layout:+|}${at}_0"; at=$((at + w)); fi
    done
    printf '%s' "$layout"
}

# scores REFERENCE CANDIDATE: "PSNR SSIM" of CANDIDATE against REFERENCE (same size).
scores() {
    local w h
    read -r w h < <(identify -format '%w %h\n' "$1")
    "$im" "$1" -depth 8 "rgb:$work/ref.rgb"
    "$im" "$2" +repage -background "$fill" -flatten -depth 8 "rgb:$work/out.rgb"
    "$quality" "$w" "$h" "$work/ref.rgb" "$work/out.rgb"
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tools take turns: one run of each per round, $reps rounds (${QUICK_REPS:-21} for joins of 0.1 s or less); seconds and peak of the median run"
printf '%-22s %-11s %8s %9s %9s %8s %9s %7s %9s   %s\n' corpus tool seconds ms/entry peak-MB \
    peak/comp PSNR-dB SSIM kB output
run_case() {  # run_case NAME vertical|horizontal FILE...
    local name=$1 orient=$2
    shift 2
    # CASES=small-50,flat-33 runs only the corpora named.
    [ -z "${CASES:-}" ] || [[ ",$CASES," == *",$name,"* ]] || return 0
    local files=("$@")
    count=${#files[@]}
    local append=+append flag=()
    if [ "$orient" = vertical ]; then append=-append; flag=(--vertical); fi
    local out=$work/out-$name-$orient
    rm -rf "$out" && mkdir -p "$out"

    "$im" "${files[@]}" -background "$fill" $append +repage -flatten "$out/reference.png"
    local size
    size=$(identify -format '%w %h' "$out/reference.png")
    composite_bytes=$(( ${size% *} * ${size#* } * 4 ))

    # ffmpeg: the pictures placed by xstack over the join's background, one palette from the
    # whole picture without dithering, as the join does; transparency kept (scored over FILL).
    local inputs=() reserve=0
    for f in "${files[@]}"; do inputs+=(-i "$f"); done
    [ "$name" = flat-33 ] && reserve=1
    local graph="xstack=inputs=$count:layout=$(ffmpeg_layout "$orient" "${files[@]}"):fill=0x$fill_hex,split[a][b];[a]palettegen=stats_mode=full:reserve_transparent=$reserve[p];[b][p]paletteuse=dither=none"
    local ours_runs=() magick_runs=() ffmpeg_runs=()
    # Joins of a tenth of a second or less vary by a larger share from run to run: they get at
    # least QUICK_REPS rounds (default 21), which cost little.
    local rounds=$reps round=0
    while [ "$round" -lt "$rounds" ]; do
        round=$((round + 1))
        rm -f "$out"/joined*.gif
        time_into ours_runs "$join_cmd" "${flag[@]}" --output "$out" "${files[@]}"
        time_into magick_runs "$im" "${files[@]}" -background "$fill" $append +repage -flatten \
            +dither -colors 256 "$out/magick.gif"
        if [ "$count" -le "${FFMPEG_MAX_INPUTS:-200}" ]; then
            time_into ffmpeg_runs ffmpeg -v error -y "${inputs[@]}" -filter_complex "$graph" \
                -frames:v 1 "$out/ffmpeg.gif"
        fi
        if [ "$round" -eq 1 ] && awk -v s="${ours_runs[0]% *}" 'BEGIN { exit !(s <= 0.1) }'; then
            rounds=$((reps > ${QUICK_REPS:-21} ? reps : ${QUICK_REPS:-21}))
        fi
    done
    # The join's own peak and its converter's, apart, from one more run.
    rm -f "$out"/joined*.gif
    python3 "$here/process_peaks.py" "$join_cmd" "${flag[@]}" --output "$out" "${files[@]}" \
        >/dev/null 2>"$work/peaks.txt"
    read -r join_peak converter_peak join_own converter_own < <(tail -1 "$work/peaks.txt")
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

    report "$name" brindlemark "$(median ours_runs)" "$(scores "$out/reference.png" "$result")" \
        "$ours_bytes" "$([ -e "${parts[0]}" ] && echo "${#parts[@]} parts" || echo joined.gif)"
    printf '%-22s %-11s join process %s, converter %s\n' "" "" \
        "$(peak_text "$join_peak" "$join_own")" "$(peak_text "$converter_peak" "$converter_own")"
    report "$name" imagemagick "$(median magick_runs)" \
        "$(scores "$out/reference.png" "$out/magick.gif")" "$(stat -c %s "$out/magick.gif")" magick.gif
    local ours magick ffmpeg_time=-
    ours=$(median ours_runs)
    magick=$(median magick_runs)
    if [ ${#ffmpeg_runs[@]} -gt 0 ]; then
        report "$name" ffmpeg "$(median ffmpeg_runs)" \
            "$(scores "$out/reference.png" "$out/ffmpeg.gif")" "$(stat -c %s "$out/ffmpeg.gif")" \
            ffmpeg.gif
        ffmpeg_time=$(median ffmpeg_runs)
        ffmpeg_time=${ffmpeg_time% *}
    fi
    # The join's time against the peers', from the medians before rounding.
    awk -v a="${ours% *}" -v m="${magick% *}" -v f="$ffmpeg_time" 'BEGIN {
        printf "%-22s %-11s time %.3fx ImageMagick'"'"'s", "", "", a / m
        if (f != "-") printf ", %.3fx ffmpeg'"'"'s", a / f
        printf "\n" }'
}
# peak_text PEAK_KB OWN_KB: "P MB (Px), own O MB (Ox)", each against the composite's RGBA size.
peak_text() {
    awk -v p="$1" -v o="$2" -v c="$composite_bytes" \
        'BEGIN { printf "%.1f MB (%.2fx), own %.2f MB (%.2fx)", p / 1024, p * 1024 / c, o / 1024, o * 1024 / c }'
}
report() {  # report NAME TOOL "seconds kilobytes" "PSNR SSIM" BYTES OUTPUT
    local seconds=${3% *} kb=${3#* }
    awk -v n="$1" -v t="$2" -v s="$seconds" -v kb="$kb" -v c="$count" -v cb="$composite_bytes" \
        -v q="$4" -v b="$5" -v o="$6" 'BEGIN { split(q, v, " "); printf "%-22s %-11s %8.3f %9.2f %9.1f %8.2fx %9s %7s %9.0f   %s\n",
        n, t, s, 1000 * s / c, kb / 1024, kb * 1024 / cb, v[1], v[2], b / 1000, o }'
}

small() {  # small NAME COUNT WIDTH HEIGHT ORIENT
    [ -z "${CASES:-}" ] || [[ ",$CASES," == *",$1,"* ]] || return 0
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
