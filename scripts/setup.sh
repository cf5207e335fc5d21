#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and packaging need, when any is
# missing. As root it installs them itself; any other user needs sudo for that step (or can run
# the apt-get line it prints as root).
set -euo pipefail
packages=(
    # building; clang with its sanitizer and OpenMP runtimes for the fuzzing build
    build-essential cmake ninja-build pkg-config git
    clang clang-format libclang-rt-14-dev libomp-14-dev
    qt6-base-dev libgl-dev libgif-dev libimagequant-dev libgtest-dev
    libpng-dev libjpeg62-turbo-dev libwebp-dev libtiff-dev
    # running: Qt's X11 plugin and image plugins (the tests compare WebP and TIFF with Qt's
    # readers), a font, and a virtual screen where there is no display
    qt6-qpa-plugins qt6-image-formats-plugins fonts-liberation2 xvfb xauth
    # packaging (dpkg-shlibdeps needs file) and checking the installed metadata and manual page
    dpkg-dev file desktop-file-utils appstream groff-base
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "setup.sh: these packages are missing and installing them needs root; as root run:" >&2
            echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        SUDO=sudo
    fi
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
