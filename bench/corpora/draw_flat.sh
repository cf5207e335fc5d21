#!/usr/bin/env bash
# Draws the 33 flat-colour pictures of the flat corpus into FOLDER as p01.gif ... p33.gif: buttons,
# icons, diagrams, bar charts and window shots with text, in a few theme colours, anti-aliased,
# most on a transparent background. Deterministic for a given ImageMagick and font set.
set -euo pipefail
dir=${1:?usage: draw_flat.sh FOLDER}
font=DejaVu-Sans
themes=('#1a73e8' '#d93025' '#188038' '#f9ab00' '#5f6368' '#9334e6' '#e8710a' '#12b5cb')
labels=(Save Open Cancel Export Settings Search Upload Print Share Delete Help)

theme() { echo "${themes[$(($1 % ${#themes[@]}))]}"; }
label() { echo "${labels[$(($1 % ${#labels[@]}))]}"; }

button() {  # i w h
    local i=$1 w=$2 h=$3
    convert -size "${w}x${h}" xc:none -fill "$(theme "$i")" -stroke "$(theme $((i + 3)))" \
        -strokewidth 2 -draw "roundrectangle 3,3 $((w - 4)),$((h - 4)) 14,14" -stroke none \
        -fill white -font "$font" -pointsize $((h / 4)) -gravity center \
        -annotate 0 "$(label "$i")" "$dir/tmp.png"
}

icon() {  # i w h
    local i=$1 w=$2 h=$3 cx=$(($2 / 2)) cy=$(($3 / 2)) r=$(($2 < $3 ? $2 / 2 - 6 : $3 / 2 - 6))
    convert -size "${w}x${h}" xc:none -fill "$(theme "$i")" \
        -draw "circle $cx,$cy $cx,$((cy - r))" -fill "$(theme $((i + 1)))" \
        -draw "polygon $((cx - r / 2)),$((cy + r / 2)) $cx,$((cy - r / 2)) $((cx + r / 2)),$((cy + r / 2))" \
        -fill white -draw "circle $cx,$((cy + r / 5)) $((cx + r / 6)),$((cy + r / 5))" \
        -stroke "$(theme $((i + 2)))" -strokewidth 3 -fill none \
        -draw "arc $((cx - r + 8)),$((cy - r + 8)) $((cx + r - 8)),$((cy + r - 8)) 200,340" \
        "$dir/tmp.png"
}

diagram() {  # i w h
    local i=$1 w=$2 h=$3 bw=$(($2 - 30)) step=$(($3 / 4)) draw=()
    for k in 0 1 2; do
        local top=$((10 + k * step + k * step / 3))
        draw+=(-fill "$(theme $((i + k)))" -stroke '#202124' -strokewidth 1
            -draw "roundrectangle 15,$top $((15 + bw)),$((top + step * 2 / 3)) 6,6"
            -stroke none -fill white -font "$font" -pointsize 13
            -draw "text 22,$((top + step / 3 + 5)) '$(label $((i + k)))'")
        [ "$k" -lt 2 ] && draw+=(-stroke '#202124' -strokewidth 2
            -draw "line $((15 + bw / 2)),$((top + step * 2 / 3)) $((15 + bw / 2)),$((top + step + step / 3))")
    done
    convert -size "${w}x${h}" xc:white "${draw[@]}" "$dir/tmp.png"
}

chart() {  # i w h
    local i=$1 w=$2 h=$3 draw=() bars=6
    local bar=$(((w - 40) / bars))
    for k in $(seq 0 $((bars - 1))); do
        local value=$((20 + (i * 37 + k * 53) % (h - 60)))
        draw+=(-fill "$(theme $((i + k)))" -draw "rectangle $((30 + k * bar)),$((h - 25 - value)) $((30 + k * bar + bar - 6)),$((h - 25))")
    done
    convert -size "${w}x${h}" xc:none -fill '#f1f3f4' -draw "rectangle 0,0 $((w - 1)),$((h - 1))" \
        -stroke '#5f6368' -strokewidth 1 -draw "line 25,10 25,$((h - 25))" \
        -draw "line 25,$((h - 25)) $((w - 5)),$((h - 25))" -stroke none "${draw[@]}" \
        -fill '#202124' -font "$font" -pointsize 11 -draw "text 30,$((h - 8)) 'Q1   Q2   Q3   Q4'" \
        "$dir/tmp.png"
}

window() {  # i w h
    local i=$1 w=$2 h=$3 draw=()
    for k in $(seq 0 $(((h - 50) / 18))); do
        draw+=(-draw "text 10,$((48 + k * 18)) '$(label $((i + k))) $(label $((i * 3 + k))) $((i * 17 + k))'")
    done
    convert -size "${w}x${h}" xc:'#ffffff' -fill "$(theme "$i")" -draw "rectangle 0,0 $w,26" \
        -fill white -font "$font" -pointsize 14 -draw "text 8,19 'Window $i'" \
        -fill '#3c4043' -pointsize 12 "${draw[@]}" -fill none -stroke '#dadce0' \
        -draw "rectangle 0,0 $((w - 1)),$((h - 1))" "$dir/tmp.png"
}

for i in $(seq 1 33); do
    w=$((110 + (i * 47) % 111)) h=$((120 + (i * 131) % 549))
    case $((i % 5)) in
    0) button "$i" "$w" $((h / 3 + 40)) ;;
    1) icon "$i" "$w" "$w" ;;
    2) diagram "$i" "$w" "$h" ;;
    3) chart "$i" "$w" "$h" ;;
    4) window "$i" "$w" "$h" ;;
    esac
    convert "$dir/tmp.png" "$(printf '%s/p%02d.gif' "$dir" "$i")"
done
rm -f "$dir/tmp.png"
