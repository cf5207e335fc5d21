#!/usr/bin/env bash
# Fuzzes the converter's picture readers (GIF, bitmap, PNG, JPEG, WebP, TIFF) and its streaming GIF
# frame reader with libFuzzer: builds them with clang in build-fuzz and runs each for SECONDS
# seconds (default 60), starting from the seed pictures in converter/fuzz/corpus. New inputs go to
# build-fuzz/corpus, crashes to build-fuzz/crashes.
#   bash scripts/fuzz.sh 10      # the short run of the test command
#   bash scripts/fuzz.sh 3600    # a longer run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz

bash "$root/scripts/build.sh" fuzz
# Each target (fuzz_NAME) with the seed folder it starts from.
targets=(gif_reader:gif bmp_reader:bmp png_reader:png jpeg_reader:jpeg webp_reader:webp
    tiff_reader:tiff gif_frames:gif)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for entry in "${targets[@]}"; do
    name=${entry%%:*}
    seeds=${entry#*:}
    corpus=$build/corpus/$name
    crashes=$build/crashes/$name
    mkdir -p "$corpus" "$crashes"
    echo "== Fuzzing fuzz_$name for $seconds s"
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$corpus" "$root/converter/fuzz/corpus/$seeds" 2>&1 | grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|INFO: seed corpus)|ERROR|SUMMARY' || true
    if [ -n "$(ls -A "$crashes")" ]; then
        echo "fuzz_$name failed on: $(ls "$crashes")" >&2
        exit 1
    fi
done
