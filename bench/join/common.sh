# Sourced by the join benches: finds the build, checks its programs, and makes a work folder
# (removed on exit) with its own TEMP.
#   source "$(dirname "$0")/common.sh" [BUILD_DIR]
# sets: here, build, join_cmd, nconvert, work; exports TEMP.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
join_cmd=$build/bin/brindlemark-join
nconvert=$build/bin/nconvert
[ -x "$join_cmd" ] && [ -x "$nconvert" ] || { echo "build brindlemark-join and nconvert first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TEMP=$work/temp
mkdir -p "$TEMP"
