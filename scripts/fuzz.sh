#!/usr/bin/env bash
# Fuzzes the converter's GIF and bitmap readers with libFuzzer: builds them with clang in
# build-fuzz and runs each for SECONDS seconds (default 60), starting from the seed pictures in
# converter/fuzz/corpus. New inputs go to build-fuzz/corpus, crashes to build-fuzz/crashes.
#   bash scripts/fuzz.sh 10      # the short run of the test command
#   bash scripts/fuzz.sh 3600    # a longer run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz

bash "$root/scripts/build.sh" fuzz

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for reader in gif bmp; do
    corpus=$build/corpus/$reader
    crashes=$build/crashes/$reader
    mkdir -p "$corpus" "$crashes"
    echo "== Fuzzing the $reader reader for $seconds s"
    "$build/bin/fuzz_${reader}_reader" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$corpus" "$root/converter/fuzz/corpus/$reader" 2>&1 | grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|INFO: seed corpus)|ERROR|SUMMARY' || true
    if [ -n "$(ls -A "$crashes")" ]; then
        echo "The $reader reader failed on: $(ls "$crashes")" >&2
        exit 1
    fi
done
