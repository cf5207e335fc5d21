#!/usr/bin/env bash
# Proves the README's set-up on a freshly installed minimal Debian 12: builds a minbase bookworm tree
# with git (cached), clones the current commit into a fresh copy of it and runs, as root there,
# the test command, the run command until its window is up on the virtual screen, and the package
# command; then installs the package with apt into a second fresh copy and starts it there.
# Prints one line per command with its result and wall time; logs go to the cache's logs/ folder.
#
#   sudo bash scripts/fresh-check.sh             # the whole check (about an hour on 2 cores)
#   sudo bash scripts/fresh-check.sh --prepare   # only download the base tree
#
# Environment: FRESH_CHECK_CACHE (default /var/cache/brindlemark/fresh-check), KEEP_TREES=1 keeps
# the two trees after the run, RUN_TIMEOUT (seconds the run command may take to show its window,
# default 1800), TEST_TIMEOUT (seconds for the test command, default 10800).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${FRESH_CHECK_CACHE:-/var/cache/brindlemark/fresh-check}
suite=bookworm
title=Brindlemark # the main window's caption, looked for on the virtual screen
clean_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-check.sh: run as root (debootstrap, mount and chroot need it)" >&2
    exit 2
fi

# Tools of the check itself, on this machine: debootstrap builds the tree, xwininfo looks for the
# window from outside it (so the fresh tree gets nothing the project does not install itself).
host_missing=()
command -v debootstrap >/dev/null || host_missing+=(debootstrap)
command -v xwininfo >/dev/null || host_missing+=(x11-utils)
if ((${#host_missing[@]})); then
    echo "Installing on this machine: ${host_missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${host_missing[@]}"
fi

# The Debian mirror this machine's own apt sources name for the suite (deb822 files first).
find_mirror() {
    local files=() f
    for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && files+=("$f"); done
    if ((${#files[@]})); then
        awk -v suite="$suite" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " suite " ") && uri != "") {
                    print uri; found = 1; exit
                }
                types = ""; suites = ""; uri = ""; enabled = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]*#/ { next }
            tolower($1) == "types:" { $1 = ""; types = $0 }
            tolower($1) == "suites:" { $1 = ""; suites = $0 }
            tolower($1) == "enabled:" { enabled = tolower($2) }
            tolower($1) == "uris:" { uri = $2 }
            END { if (!found) flush() }' "${files[@]}" | grep -E '^(https?|ftp|file):' | head -1 && return
    fi
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v suite="$suite" '$1 == "deb" {
                i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == suite) { print $i; exit } }' "$f" | grep -E '^(https?|ftp|file):' |
            head -1 && return
    done
    return 1
}

# Refuses to delete a folder with anything still mounted below it.
remove_tree() {
    local dir=$1
    [ -e "$dir" ] || return 0
    if awk -v d="$(realpath "$dir")/" 'index($2 "/", d) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
        echo "fresh-check.sh: not removing $dir: something is still mounted below it" >&2
        return 1
    fi
    rm -rf --one-file-system "$dir"
}

mkdir -p "$cache"
base=$cache/base-$suite
if [ ! -f "$base/.complete" ]; then
    mirror=$(find_mirror) || {
        echo "fresh-check.sh: no Debian mirror for $suite in /etc/apt/sources.list{,.d}" >&2
        exit 1
    }
    echo "Downloading a minimal $suite tree from $mirror into $base"
    remove_tree "$base.part"
    debootstrap --variant=minbase --include=git "$suite" "$base.part" "$mirror" \
        >"$cache/debootstrap.log" 2>&1 || {
        echo "fresh-check.sh: debootstrap failed; see $cache/debootstrap.log" >&2
        tail -n 20 "$cache/debootstrap.log" >&2
        exit 1
    }
    echo "$mirror" >"$base.part/.complete"
    remove_tree "$base"
    mv "$base.part" "$base"
fi
[ "${1:-}" = --prepare ] && exit 0
mirror=$(cat "$base/.complete")

commit=$(git -C "$root" rev-parse HEAD)
if [ -n "$(git -C "$root" status --porcelain)" ]; then
    echo "Note: uncommitted changes are not part of the check; it checks commit $commit."
fi

run=$(mktemp -d "$cache/run.XXXXXX")
logs=$cache/logs/$(date +%Y%m%d-%H%M%S)
mkdir -p "$logs" "$cache/apt-archives/partial"
mounted=()

# Every process whose root is inside TREE (all of them started by this script).
tree_processes() {
    local tree=$1 p r
    for p in /proc/[0-9]*; do
        r=$(readlink "$p/root" 2>/dev/null) || continue
        [ "$r" = "$tree" ] && echo "${p#/proc/}"
    done
    return 0
}

stop_tree_processes() {
    local tree=$1 pids
    pids=$(tree_processes "$tree")
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    sleep 2
    pids=$(tree_processes "$tree")
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}

cleanup() {
    local status=$? i
    for tree in "$run/test" "$run/install"; do
        [ -d "$tree" ] && stop_tree_processes "$tree"
    done
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" ||
            echo "fresh-check.sh: could not unmount ${mounted[i]}" >&2
    done
    if [ "${KEEP_TREES:-0}" = 1 ]; then
        echo "Trees kept in $run"
    else
        remove_tree "$run" || status=1
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A fresh copy of the base tree with the kernel's file systems mounted, the machine's name
# service and the shared download cache.
new_tree() {
    local tree=$1
    cp -a "$base" "$tree"
    rm -f "$tree/.complete"
    echo "deb $mirror $suite main" >"$tree/etc/apt/sources.list"
    cp /etc/resolv.conf "$tree/etc/resolv.conf"
    # Virtual screens share the display numbers of this machine: mark the ones in use here.
    for lock in /tmp/.X*-lock; do [ -e "$lock" ] && : >"$tree$lock"; done
    mount_at "$tree/proc" -t proc proc
    mount_at "$tree/dev" --bind /dev
    mount_at "$tree/dev/pts" --bind /dev/pts
    mount_at "$tree/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev shm
    mount_at "$tree/sys" -t sysfs sysfs
    mount_at "$tree/var/cache/apt/archives" --bind "$cache/apt-archives"
}

# mount_at TARGET MOUNT-ARGUMENTS...: mounts, and remembers it for the unmounting on every way out.
mount_at() {
    local target=$1
    shift
    mount "$@" "$target" || {
        echo "fresh-check.sh: could not mount $* on $target" >&2
        exit 1
    }
    mounted+=("$target")
}

# The environment of a root login on the fresh system: nothing of this machine's leaks in.
login_env=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb PATH="$clean_path")

failures=0
started=$SECONDS
elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
report() { # report LABEL RESULT SECONDS [DETAIL]
    printf '%-52s %-6s %8s  %s\n' "$1" "$2" "$(elapsed "$3")" "${4:-}"
    [ "$2" = passed ] || failures=$((failures + 1))
}
# step LOG LABEL TIMEOUT TREE COMMAND...: runs COMMAND as root in TREE, logs its output and
# prints its line.
step() {
    local log=$logs/$1.log label=$2 limit=$3 tree=$4 t=$SECONDS status=0
    shift 4
    timeout "$limit" chroot "$tree" /usr/bin/env -i "${login_env[@]}" "$@" >"$log" 2>&1 ||
        status=$?
    if [ "$status" -eq 0 ]; then
        report "$label" passed $((SECONDS - t))
    else
        report "$label" failed $((SECONDS - t)) "exit $status, log $log"
        tail -n 15 "$log" | sed 's/^/    /'
    fi
    return "$status"
}

echo "Checking commit $commit on a fresh minimal Debian $suite ($mirror); logs in $logs"
test_tree=$run/test
new_tree "$test_tree"
git clone -q --no-hardlinks "$root" "$test_tree/root/brindlemark"
git -C "$test_tree/root/brindlemark" checkout -q --detach "$commit"

step test "bash scripts/test.sh" "${TEST_TIMEOUT:-10800}" "$test_tree" \
    bash -c 'cd /root/brindlemark && bash scripts/test.sh' || true

# The run command does not return while the program runs: it passes once the window is mapped on
# the virtual screen that run.sh starts inside the tree.
window_up() {
    local pid args display auth id
    for pid in $(tree_processes "$test_tree"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] || continue
        mapfile -d '' -t args <"/proc/$pid/cmdline" || continue
        display="" auth=""
        for ((i = 1; i < ${#args[@]}; i++)); do
            case ${args[i]} in
            :[0-9]*) display=${args[i]} ;;
            -auth) auth=${args[i + 1]} ;;
            esac
        done
        [ -n "$display" ] || continue
        export XAUTHORITY=$test_tree$auth
        for id in $(xwininfo -display "$display" -root -tree 2>/dev/null |
            awk -v t="\"$title\":" '$2 == t { print $1 }'); do
            xwininfo -display "$display" -id "$id" | grep -q 'Map State: IsViewable' && return 0
        done
    done
    return 1
}
t=$SECONDS
chroot "$test_tree" /usr/bin/env -i "${login_env[@]}" \
    bash -c 'cd /root/brindlemark && exec bash scripts/run.sh' >"$logs/run.log" 2>&1 &
run_pid=$!
result=failed detail="no window \"$title\" within ${RUN_TIMEOUT:-1800} s, log $logs/run.log"
while ((SECONDS - t < ${RUN_TIMEOUT:-1800})); do
    if window_up; then
        result=passed detail="window \"$title\" up"
        break
    fi
    if ! kill -0 "$run_pid" 2>/dev/null; then
        wait "$run_pid" && status=0 || status=$?
        detail="ended with exit $status before its window was up, log $logs/run.log"
        break
    fi
    sleep 2
done
report "bash scripts/run.sh" "$result" $((SECONDS - t)) "$detail"
[ "$result" = passed ] || tail -n 15 "$logs/run.log" | sed 's/^/    /'
stop_tree_processes "$test_tree"
wait "$run_pid" 2>/dev/null || true

# Another user needs no root once the packages are there, and is told what to run without sudo.
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
install -m 644 "$test_tree/root/brindlemark/scripts/setup.sh" "$test_tree/tmp/setup.sh"
step user "bash scripts/setup.sh as a user (all installed)" 300 "$test_tree" \
    "${as_user[@]}" bash /tmp/setup.sh || true

package=""
if step package "bash scripts/package.sh" 3600 "$test_tree" \
    bash -c 'cd /root/brindlemark && bash scripts/package.sh'; then
    package=$(ls "$test_tree"/root/brindlemark/build/package/brindlemark_*.deb 2>/dev/null | head -1)
fi

if [ -n "$package" ]; then
    install_tree=$run/install
    new_tree "$install_tree"
    cp "$package" "$install_tree/root/"
    install -m 644 "$test_tree/tmp/setup.sh" "$install_tree/tmp/setup.sh"
    step nosudo "bash scripts/setup.sh as a user without sudo (fresh)" 300 "$install_tree" \
        bash -c 'out=$('"${as_user[*]}"' bash /tmp/setup.sh 2>&1)
            status=$?
            echo "$out"
            [ "$status" -eq 1 ] && grep -q "as root run:" <<<"$out"' || true
    deb=/root/$(basename "$package")
    echo "Package: $(basename "$package"), $(du -k "$package" | cut -f1) KiB;" \
        "$(dpkg-deb -f "$package" Depends)" >"$logs/package-facts.txt"
    if step install "apt-get install ./$(basename "$package") (fresh tree)" 3600 "$install_tree" \
        bash -c "apt-get update -q &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $deb"; then
        step version "brindlemark-join --version (installed)" 60 "$install_tree" \
            brindlemark-join --version || true
        # The converter the program carries runs with what the package brought in.
        step join "brindlemark-join of the samples (installed)" 300 "$install_tree" bash -c '
            mkdir -p /tmp/out &&
            brindlemark-join --output /tmp/out /usr/lib/brindlemark/Samples/*.gif &&
            test -s /tmp/out/joined.gif' || true
        # The converter opens the JPEG, WebP and TIFF libraries only when it reads such a
        # picture, so the package must bring them in by name.
        mkdir -p "$install_tree/tmp/kinds"
        cp "$test_tree"/root/brindlemark/converter/fuzz/corpus/jpeg/colour.jpg \
            "$test_tree"/root/brindlemark/converter/fuzz/corpus/webp/lossy_alpha.webp \
            "$test_tree"/root/brindlemark/converter/fuzz/corpus/tiff/rgb.tif \
            "$install_tree/tmp/kinds/"
        step kinds "brindlemark-join of a JPEG, a WebP and a TIFF picture (installed)" 300 \
            "$install_tree" bash -c '
            mkdir -p /tmp/out-kinds &&
            brindlemark-join --output /tmp/out-kinds /tmp/kinds/* &&
            test -s /tmp/out-kinds/joined.gif' || true
        # The desktop's platform plugin and everything it loads are present.
        step plugin "libqxcb.so resolves every library (installed)" 60 "$install_tree" bash -c '
            plugin=$(ls /usr/lib/*/qt6/plugins/platforms/libqxcb.so) &&
            ! ldd "$plugin" | grep "not found"' || true
        # The window program starts and keeps running (timeout ends it with 124).
        step window "brindlemark starts (installed, offscreen)" 60 "$install_tree" bash -c '
            QT_QPA_PLATFORM=offscreen timeout 5 brindlemark
            test $? -eq 124' || true
    fi
    cat "$logs/package-facts.txt"
else
    report "apt-get install of the package (fresh tree)" failed 0 "no package was built"
fi

echo "Total wall time: $(elapsed $((SECONDS - started))); $failures failed"
[ "$failures" -eq 0 ]
