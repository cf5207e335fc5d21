#!/usr/bin/env bash
# Soak: one job of 3000 entries, one in ten of them bad (missing, text, truncated, a folder),
# side by side, so the result goes out in parts. Checks that memory stays flat over the job, that
# every bad entry is reported once and every good one arrives, and that the scratch folder is
# empty afterwards.
#
#   bench/join/soak.sh [BUILD_DIR] [ENTRIES]      (default: build, 3000)
set -euo pipefail
source "$(dirname "$0")/common.sh" "${1:-}"

entries=${2:-3000}

mkdir -p "$work/in" "$work/out"

# 50 good pictures of 64 x 48, and the bad kinds.
python3 "$here/make_corpus.py" "$work/in" 50 64 48
for bmp in "$work"/in/*.bmp; do
    "$nconvert" -out gif "$bmp" >/dev/null && rm "$bmp"
done
printf 'not a picture\n' > "$work/in/text.gif"
head -c 200 "$work/in/p0001.gif" > "$work/in/truncated.gif"
mkdir "$work/in/folder.gif"
bad=("$work/in/missing.gif" "$work/in/text.gif" "$work/in/truncated.gif" "$work/in/folder.gif")

list=()
good=0
for ((i = 0; i < entries; i++)); do
    if ((i % 10 == 9)); then
        list+=("${bad[$(( (i / 10) % 4 ))]}")
    else
        list+=("$work/in/p$(printf %04d $((i % 50))).gif")
        good=$((good + 1))
    fi
done

set +e
python3 "$here/peak_rss.py" --every 0.2 --series "$work/series.txt" \
    "$join_cmd" --output "$work/out" "${list[@]}" 2>"$work/stderr.txt"
status=$?
set -e
measured=$(tail -1 "$work/stderr.txt")
reports=$(grep -c ' at line ' "$work/stderr.txt" || true)

# The parts' widths, read from their GIF headers, add up to the good pictures' widths.
width=$(python3 - "$work/out" <<'PY'
import glob, struct, sys
print(sum(struct.unpack("<H", open(p, "rb").read(8)[6:8])[0] for p in glob.glob(sys.argv[1] + "/joined-*.gif")))
PY
)
parts=$(ls "$work/out" | grep -c '^joined-[0-9]*\.gif$' || true)
others=$(ls "$work/out" | grep -vc '^joined-[0-9]*\.gif$' || true)
left=$(find "$TEMP" -mindepth 2 | wc -l)

echo "entries $entries (good $good, bad $((entries - good))), exit status $status (3 expected)"
echo "reports $reports (one per bad entry: $((entries - good))); parts $parts, other files in the output folder $others"
echo "joined width $width (good pictures x 64: $((good * 64)))"
echo "scratch entries left: $left"
echo "time and peak: $(awk '{ printf "%.1f s, peak %d MB over the job and its converter, %d MB the job alone", $3, $1 / 1024, $2 / 1024 }' <<<"$measured")"
# Memory over the job: the job's own resident size at each tenth of its run.
# Samples taken before the program had started read 0 and are left out.
awk '$2 > 0 { n++; m[n] = $2 } END {
    printf "job resident MB at each tenth of the run:";
    for (i = 1; i <= 10; i++) { k = int(n * i / 10); if (k < 1) k = 1; printf " %d", m[k] / 1024 }
    printf "\n" }' "$work/series.txt"
