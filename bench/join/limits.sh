#!/usr/bin/env bash
# The largest joins, with their peak memory: nine 1820 x 16400 pictures side by side make one
# 16383 x 16400 row (as wide as one GIF may be here), written as one joined.gif. With
# LARGE_PART=1 (about 8 GB of memory and 12 GB of disk), four 4095 x 65535 pictures make a
# 16380 x 65535 part, as large as one GIF may be.
#
#   bench/join/limits.sh [BUILD_DIR]      (default: build)
#
# Peak memory is sampled every 20 ms over brindlemark-join and its converter together, and
# printed beside the composite's RGBA size (width x height x 4 bytes); the job keeps within twice
# that plus a fixed amount. The result's size is read from its GIF header.
set -euo pipefail
source "$(dirname "$0")/common.sh" "${1:-}"


gif_size() {  # prints "width height" of a GIF
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(10); print(*struct.unpack("<HH", d[6:10]))' "$1"
}

run_case() {  # run_case NAME COUNT WIDTH HEIGHT
    local name=$1 count=$2 width=$3 height=$4
    local dir=$work/$name out=$work/out-$name
    mkdir -p "$dir" "$out"
    python3 "$here/make_stripes.py" "$dir" "$count" "$width" "$height"
    for bmp in "$dir"/*.bmp; do
        "$nconvert" -out gif "$bmp" && rm "$bmp"
    done
    local measured status
    measured=$( { python3 "$here/peak_rss.py" "$join_cmd" --output "$out" "$dir"/*.gif; } 2>&1 >/dev/null | tail -1)
    status=${measured##* }
    local size composite
    size=$( [ -f "$out/joined.gif" ] && gif_size "$out/joined.gif" || echo "none" )
    composite=$(( count * width * height * 4 ))
    awk -v n="$name" -v s="$size" -v m="$measured" -v c="$composite" 'BEGIN {
        split(m, f, " ");
        printf "%-10s result %-13s exit %s  %7.1f s  peak %7.0f MB (join alone %6.0f MB)  composite RGBA %6.0f MB  peak/composite %.2f\n",
            n, s, f[4], f[3], f[1] / 1024, f[2] / 1024, c / 1048576, f[1] * 1024 / c }'
    left=$(find "$TEMP" -mindepth 2 | wc -l)
    echo "           scratch entries left: $left"
    rm -rf "$dir" "$out"
}

run_case row 9 1820 16400
if [ "${LARGE_PART:-0}" = 1 ]; then
    run_case part 4 4095 65535
fi
