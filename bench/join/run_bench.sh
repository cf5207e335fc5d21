#!/usr/bin/env bash
# Join bench: brindlemark-join against ImageMagick on generated corpora.
#
#   bench/join/run_bench.sh [BUILD_DIR]      (default: the bench preset's build-bench, built first)
#
# For each corpus it prints wall time, time per entry, peak memory (largest process, from
# /usr/bin/time) and the PSNR of the output against the lossless composite of the inputs, for
# brindlemark-join and for `convert FILES +append|-append -colors 256 out.gif`, plus peak memory
# over the composite's size (width x height x 3 bytes, the composite bitmap).
set -euo pipefail
source "$(dirname "$0")/common.sh" "${1:-}"

if ! [ -x /usr/bin/convert ] || ! command -v compare >/dev/null; then
    apt-get install -y imagemagick >/dev/null
fi
im=/usr/bin/convert

# The distribution's policy caps ImageMagick at 16K pixels a side; the joined corpora are wider.
mkdir -p "$work/policy"
cat > "$work/policy/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="2GiB"/>
  <policy domain="resource" name="disk" value="4GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH=$work/policy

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

# measure OUT_VAR COMMAND...: runs COMMAND, sets "seconds kilobytes".
measure() {
    local var=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
        { cat "$work/stderr.txt" >&2; return 1; }
    printf -v "$var" '%s' "$(tail -1 "$work/time.txt")"
}

psnr() {
    compare -metric PSNR "$1" "$2" null: 2>&1 || true
}

printf '%-22s %-8s %8s %9s %9s %8s %9s   %s\n' corpus tool seconds ms/entry peak-MB peak/comp PSNR-dB output
run_case() {  # run_case NAME COUNT WIDTH HEIGHT vertical|horizontal
    local name=$1 count=$2 width=$3 height=$4 orient=$5
    local dir=$work/$name
    [ -d "$dir" ] || corpus "$name" "$count" "$width" "$height"
    local files=("$dir"/*.gif)
    local append=+append flag=()
    if [ "$orient" = vertical ]; then append=-append; flag=(--vertical); fi
    local out=$work/out-$name-$orient
    rm -rf "$out" && mkdir -p "$out"

    "$im" "${files[@]}" $append "$out/reference.png"
    local size
    size=$(identify -format '%w %h' "$out/reference.png")
    local composite_bytes=$(( ${size% *} * ${size#* } * 3 ))

    local ours
    measure ours "$join_cmd" "${flag[@]}" --output "$out" "${files[@]}"
    local parts=("$out"/joined-*.gif)
    local result=$out/joined.gif
    if [ -e "${parts[0]}" ]; then
        mapfile -t parts < <(ls "$out"/joined-*.gif | sort -t- -k2 -n)
        "$im" "${parts[@]}" $append "$out/ours.png"
        result=$out/ours.png
    fi
    local theirs
    measure theirs "$im" "${files[@]}" $append -colors 256 "$out/magick.gif"

    report "$name" brindlemark "$ours" "$(psnr "$result" "$out/reference.png")" \
        "$([ -e "${parts[0]}" ] && echo "${#parts[@]} parts" || echo joined.gif)"
    report "$name" imagemagick "$theirs" "$(psnr "$out/magick.gif" "$out/reference.png")" magick.gif
}
report() {  # report NAME TOOL "seconds kilobytes" PSNR OUTPUT
    local seconds=${3% *} kb=${3#* }
    awk -v n="$1" -v t="$2" -v s="$seconds" -v kb="$kb" -v c="$count" -v cb="$composite_bytes" \
        -v p="$4" -v o="$5" 'BEGIN { printf "%-22s %-8s %8.2f %9.2f %9.1f %8.2fx %9s   %s\n",
        n, t, s, 1000 * s / c, kb / 1024, kb * 1024 / cb, p, o }'
}

run_case small-50 50 64 48 horizontal
run_case small-50 50 64 48 vertical
run_case small-200 200 64 48 horizontal
run_case small-200 200 64 48 vertical
run_case small-800 800 64 48 horizontal
run_case small-800 800 64 48 vertical
run_case large-25 25 800 600 horizontal
