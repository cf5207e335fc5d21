#!/usr/bin/env bash
# The plan and the preview, measured:
#   plan time: `brindlemark-join --plan` over 100, 1000 and 5000 entries (distinct files, copies of
#   100 generated GIFs), fastest of REPS runs (default 3), whole process;
#   preview latency: preview_bench over 100 of those GIFs;
#   size estimate: fit_estimate.py's check of --plan's estimates against real joins (ESTIMATE=1;
#   slow: it makes its own corpus and about 200 joins).
# usage: bench/plan/run.sh [BUILD_DIR]   (default: the bench preset's build-bench, built first)
set -euo pipefail
# shellcheck source=bench/join/common.sh
source "$(dirname "$0")/../join/common.sh" "${1:-}"
reps=${REPS:-3}

mkdir -p "$work/gifs"
python3 "$here/../join/make_corpus.py" "$work/gifs" 100 64 48
for bmp in "$work/gifs"/*.bmp; do
    "$nconvert" -out gif "$bmp" >/dev/null
    rm "$bmp"
done
mkdir -p "$work/list"
for i in $(seq 0 4999); do
    cp "$work/gifs/p$(printf %04d $((i % 100))).gif" "$work/list/e$(printf %05d "$i").gif"
done
mkdir -p "$work/out"

echo "== plan time (brindlemark-join --plan, whole process, fastest of $reps)"
all=("$work/list"/*.gif)
for n in 100 1000 5000; do
    files=("${all[@]:0:n}")
    best=""
    for _ in $(seq "$reps"); do
        start=$(date +%s%N)
        "$join_cmd" --plan --output "$work/out" -- "${files[@]}" >"$work/plan.json"
        ms=$(( ($(date +%s%N) - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    [ -z "$(ls -A "$work/out")" ] || { echo "--plan wrote into the output folder" >&2; exit 1; }
    printf '%6d entries  %6d ms  (%s)\n' "$n" "$best" "$(head -c 120 "$work/plan.json")..."
done

preview=$build/bin/preview_bench
if [ -x "$preview" ]; then
    echo "== preview update latency, 100 entries"
    QT_QPA_PLATFORM=offscreen "$preview" "$work/gifs"
fi

if [ "${ESTIMATE:-0}" = 1 ]; then
    echo "== size estimate against real joins"
    python3 "$here/fit_estimate.py" "$build" "$work/estimate"
fi
