# Sourced by the join benches: builds the bench preset unless a build folder is given, checks its
# programs, and makes a work folder (removed on exit) with its own TEMP.
#   source "$(dirname "$0")/common.sh" [BUILD_DIR]
# sets: here, build, join_cmd, nconvert, work; exports TEMP.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
if [ -n "${1:-}" ]; then
    build=$(cd "$1" && pwd)
else
    bash "$here/../../scripts/build.sh" bench >/dev/null
    build=$(cd "$here/../../build-bench" && pwd)
fi
join_cmd=$build/bin/brindlemark-join
nconvert=$build/bin/nconvert
[ -x "$join_cmd" ] && [ -x "$nconvert" ] || { echo "build brindlemark-join and nconvert first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TEMP=$work/temp
mkdir -p "$TEMP"
