#!/usr/bin/env bash
# Where a join's time goes, and what one converter process per job saves (converter_phases.cpp):
#   1. -out bmp of every picture of a corpus as the join runs the converter today, one process per
#      picture, against one batch process; 1000 header reads (-info) both ways;
#   2. the phases of the work in one process: reading, decoding, bitmap writes and reads, placing,
#      the composite's bitmap, quantizing and encoding;
#   3. the memory of one batch process over 3000 requests (memory.py).
# Corpora: the join bench's generated GIFs (bench/join/make_corpus.py turned into GIFs by
# nconvert), and the converter bench's 200 GIFs and photo-like composite when that corpus has been
# made (WORK=/tmp/brindlemark-bench bash bench/converter/run.sh corpus). Figures are wall times of
# this one run on this machine.
#
# usage: bench/batch/run.sh   (built with the bench preset, as the program ships)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-bench
converter_corpus=${WORK:-/tmp/brindlemark-bench}/corpus
bash "$root/scripts/build.sh" bench >/dev/null
phases=$build/bin/converter_phases
nconvert=$build/bin/nconvert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# corpus NAME COUNT WIDTH HEIGHT: GIFs made by nconvert from the join bench's generated bitmaps.
corpus() {
    local dir=$work/$1
    mkdir -p "$dir"
    python3 "$root/bench/join/make_corpus.py" "$dir" "$2" "$3" "$4"
    for bmp in "$dir"/*.bmp; do
        "$nconvert" -out gif "$bmp" >/dev/null
        rm "$bmp"
    done
}

corpus small-33 33 64 48
corpus small-200 200 64 48
corpus small-800 800 64 48
corpus large-25 25 800 600
folders=(small-33 small-200 small-800 large-25)
if [ -d "$converter_corpus/gifs" ]; then
    mkdir -p "$work/converter-200"
    cp "$converter_corpus"/gifs/*.gif "$work/converter-200/"
    folders+=(converter-200)
fi

for name in "${folders[@]}"; do
    echo "== $name: converter invocation"
    "$phases" invocation "$nconvert" "$work/$name" 1000
    echo
    echo "== $name: phases in one process"
    "$phases" phases "$work/$name"
    echo
done

if [ -f "$converter_corpus/composite.bmp" ]; then
    echo "== The converter bench's photo-like composite (701 x 14446)"
    "$phases" composite "$converter_corpus/composite.bmp"
    echo
fi

echo "== One batch process over 3000 requests (small-200 and large-25 in turn)"
python3 "$root/bench/batch/memory.py" "$nconvert" 3000 "$work" "$work"/small-200/*.gif \
    "$work"/large-25/*.gif
