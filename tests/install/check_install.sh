#!/usr/bin/env bash
# check_install.sh stage BUILD_DIR STAGE     installs BUILD_DIR into STAGE with prefix /usr
# check_install.sh layout SOURCE_DIR STAGE   checks where every installed file landed
# check_install.sh metadata SOURCE_DIR STAGE validates the desktop entry, the AppStream metadata
#                                            and the manual page (exit 77 without the tools)
set -euo pipefail
mode=$1 dir=$2 stage=$3
usr=$stage/usr
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

case $mode in
stage)
    rm -rf "$stage"
    DESTDIR=$stage cmake --install "$dir" --prefix /usr >/dev/null
    ;;
layout)
    [ "$(readlink "$usr/bin/brindlemark")" = ../lib/brindlemark/brindlemark ] ||
        fail "bin/brindlemark does not link to ../lib/brindlemark/brindlemark"
    for program in lib/brindlemark/brindlemark lib/brindlemark/nconvert bin/brindlemark-join; do
        [ -x "$usr/$program" ] && [ ! -L "$usr/$program" ] || fail "$program is not an installed program"
    done
    for file in lib/brindlemark/HAND-M.CUR lib/brindlemark/drag.ico \
        share/metainfo/io.github.brindlemark.Brindlemark.metainfo.xml; do
        [ -s "$usr/$file" ] || fail "$file is missing"
    done
    for size in 32 48 128 256; do
        [ -s "$usr/share/icons/hicolor/${size}x$size/apps/brindlemark.png" ] ||
            fail "the ${size}x$size icon is missing"
    done
    expected=$(cd "$dir/resources/Samples" && ls -- *.gif)
    [ "$(cd "$usr/lib/brindlemark/Samples" 2>/dev/null && ls -- *.gif)" = "$expected" ] ||
        fail "lib/brindlemark/Samples does not hold exactly the sample pictures"
    grep -qx 'Exec=/usr/bin/brindlemark' "$usr/share/applications/brindlemark.desktop" ||
        fail "the desktop entry does not start /usr/bin/brindlemark"
    gzip -t "$usr/share/man/man1/brindlemark-join.1.gz" || fail "the manual page is not gzip data"
    cmp -s <(gzip -dc "$usr/share/man/man1/brindlemark-join.1.gz") "$dir/docs/brindlemark-join.1" ||
        fail "the installed manual page differs from docs/brindlemark-join.1"
    ;;
metadata)
    missing=()
    command -v desktop-file-validate >/dev/null || missing+=(desktop-file-utils)
    command -v appstreamcli >/dev/null || missing+=(appstream)
    command -v groff >/dev/null || missing+=(groff-base)
    if ((${#missing[@]})); then
        echo "Skipped: needs ${missing[*]}"
        exit 77
    fi
    desktop-file-validate "$usr/share/applications/brindlemark.desktop" ||
        fail "desktop-file-validate refused the desktop entry"
    appstreamcli validate --no-net "$usr/share/metainfo/io.github.brindlemark.Brindlemark.metainfo.xml" ||
        fail "appstreamcli refused the metadata"
    # The tree as a software centre reads it: metadata, desktop entry and icons together.
    appstreamcli validate-tree --no-net "$stage" || fail "appstreamcli refused the installed tree"
    warnings=$(gzip -dc "$usr/share/man/man1/brindlemark-join.1.gz" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
    ;;
*)
    echo "usage: check_install.sh stage|layout|metadata DIR STAGE" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
