# Shared by windows-build.sh and windows-test.sh (sourced, not run): where the Windows build keeps
# its libraries, the cross tools, and a private Wine to run what it builds.

windows_cache=${BRINDLEMARK_WINDOWS_CACHE:-/var/cache/brindlemark/windows}
windows_triplet=x86_64-w64-mingw32
windows_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev wine64 nsis zip dpkg-dev xvfb xauth x11-apps netpbm
)
# The 64-bit loader; the wine64 package puts no "wine" command on PATH.
windows_wine=/usr/lib/wine/wine64
windows_wineserver=/usr/lib/wine/wineserver

windows_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the project's own packages, then the cross compiler, Wine, NSIS and helpers.
windows_install_packages() {
    local root=$1 missing=() p
    bash "$root/scripts/setup.sh"
    for p in "${windows_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        windows_sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive windows_sudo apt-get install -y -qq --no-install-recommends \
            "${missing[@]}"
    fi
}

# A private Wine prefix in `$1`, created once; exports what running Windows programs needs.
windows_wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        "$windows_wine" wineboot -i >/dev/null 2>&1
        "$windows_wineserver" -w
    fi
}

# The Windows form of a Linux path (Wine maps "/" to drive Z:).
windows_path() {
    printf 'Z:%s\n' "$(realpath -m "$1" | tr '/' '\\')"
}
