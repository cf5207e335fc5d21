#!/usr/bin/env bash
# Cross-builds Brindlemark for 64-bit Windows and packs it: an installer
# (Brindlemark-Setup-<version>.exe) and a portable zip, both in the build folder.
#
#   scripts/windows-build.sh [BUILD_DIR]     (default: build-windows in the checkout)
#
# The libraries it needs (a static Qt 6 with Core, Gui, Widgets, Test, the Windows platform plugin
# and the GIF and ICO readers; giflib; GoogleTest) are built from Debian's own
# source packages once, into BRINDLEMARK_WINDOWS_CACHE (default /var/cache/brindlemark/windows).
# Each lands in a folder named after its source version and a digest of its recipe and compiler,
# so a new version or recipe builds afresh and everything else is reused. The Qt build takes
# about a quarter of an hour of both cores; it runs at the lowest priority.
set -euo pipefail
shopt -s inherit_errexit # a failing step inside $(...) stops the build too
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
# shellcheck source=windows-common.sh
source "$root/scripts/windows-common.sh"

started=$SECONDS
log() { printf '== %s (%ds)\n' "$*" $((SECONDS - started)) >&2; }

windows_install_packages "$root"

# A deb-src entry beside the machine's own Debian source list, on the same mirror.
debsrc=/etc/apt/sources.list.d/brindlemark-deb-src.sources
if ! apt-get source --print-uris giflib >/dev/null 2>&1; then
    system=/etc/apt/sources.list.d/debian.sources
    [ -f "$system" ] || {
        echo "No $system to take the mirror from; add a deb-src entry for bookworm by hand." >&2
        exit 1
    }
    # The first "deb" stanza whose suites include plain "bookworm": its URIs and Signed-By.
    read -r uris signed < <(awk 'BEGIN { RS = ""; FS = "\n" }
        { u = ""; s = ""; k = ""; t = ""
          for (i = 1; i <= NF; i++) {
              if ($i ~ /^Types:/) t = " " substr($i, 7) " "
              if ($i ~ /^URIs:/) { u = $i; sub(/^URIs:[ \t]*/, "", u) }
              if ($i ~ /^Suites:/) s = " " substr($i, 8) " "
              if ($i ~ /^Signed-By:/) { k = $i; sub(/^Signed-By:[ \t]*/, "", k) }
          }
          if (t ~ / deb / && s ~ /[ \t]bookworm[ \t]/) { print u, k; exit } }' "$system")
    [ -n "${uris:-}" ] || { echo "No bookworm entry in $system" >&2; exit 1; }
    log "Adding $debsrc"
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
        "$uris" "$signed" | windows_sudo tee "$debsrc.tmp" >/dev/null
    windows_sudo mv "$debsrc.tmp" "$debsrc"
    windows_sudo apt-get update -qq
fi

mkdir -p "$windows_cache/src"
exec 9>"$windows_cache/.lock"
flock 9 # one build of the libraries at a time

cc=$windows_triplet-gcc-posix
cxx=$windows_triplet-g++-posix
compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
toolchain=$root/cmake/windows-x86_64-mingw.cmake

# The version apt would fetch of source package $1.
source_version() {
    apt-get source --print-uris "$1" | grep -o "'[^']*\.dsc'" | head -1 |
        sed -e "s/.*\/$1_//" -e "s/\.dsc'$//" -e 's/%2b/+/g' -e 's/%7e/~/g'
}

# Unpacks source package $1 (Debian patches applied) into a fresh folder $2.
unpack_source() {
    local package=$1 into=$2 version
    version=$(source_version "$package")
    (cd "$windows_cache/src" && [ -f "${package}_$version.dsc" ] ||
        apt-get source --download-only "$package" >/dev/null 2>&1)
    rm -rf "$into"
    dpkg-source --no-check --no-copy -x "$windows_cache/src/${package}_$version.dsc" "$into" >/dev/null
}

# cached NAME VERSION RECIPE_FUNCTION [FILE...]: the install folder of NAME, built by
# RECIPE_FUNCTION into a temporary folder and renamed into place when missing. The folder's name
# carries a digest of the recipe, the compiler and the FILEs the recipe reads. Older builds of NAME
# are removed.
cached() {
    local name=$1 version=$2 recipe=$3 digest prefix
    shift 3
    digest=$( (declare -f "$recipe" && echo "$compiler" && cat "$@" </dev/null) | sha256sum | cut -c1-10)
    prefix=$windows_cache/$name-$version-$digest
    if [ ! -d "$prefix" ]; then
        log "Building $name $version (cached in $prefix)"
        local work=$windows_cache/work-$name
        rm -rf "$work" "$prefix.partial"
        mkdir -p "$work"
        "$recipe" "$version" "$work" "$prefix.partial"
        mv "$prefix.partial" "$prefix"
        rm -rf "$work"
        find "$windows_cache" -maxdepth 1 -name "$name-*" ! -path "$prefix" -exec rm -rf {} +
    fi
    echo "$prefix"
}

build_giflib() {
    local version=$1 work=$2 prefix=$3 f
    unpack_source giflib "$work/src"
    mkdir -p "$prefix/include" "$prefix/lib" "$work/obj"
    for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
        "$cc" -O2 -DNDEBUG -c "$work/src/$f.c" -o "$work/obj/$f.o"
    done
    "$windows_triplet-ar" rcs "$prefix/lib/libgif.a" "$work"/obj/*.o
    cp "$work/src/gif_lib.h" "$prefix/include/"
}

build_googletest() {
    local version=$1 work=$2 prefix=$3
    cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
    nice -n 19 cmake --build "$work" -j 2 >/dev/null
    cmake --install "$work" >/dev/null
}

# The converter's other picture libraries, static, in one folder since each needs the ones before
# it: zlib, libpng, libjpeg-turbo (without its assembler SIMD code), libwebp with its demuxer, and
# libtiff with the zlib, JPEG and WebP codecs only. Each installs its pkg-config file.
build_picture_libraries() {
    local version=$1 work=$2 prefix=$3 package
    for package in zlib libpng1.6 libjpeg-turbo libwebp tiff; do
        unpack_source "$package" "$work/$package"
    done
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    # Debian's zlib tarball has no Windows makefile: the library's sources, compiled as they are.
    mkdir -p "$work/zlib-obj"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do
        "$cc" -O2 -DNDEBUG -c "$work/zlib/$f.c" -o "$work/zlib-obj/$f.o"
    done
    "$windows_triplet-ar" rcs "$prefix/lib/libz.a" "$work"/zlib-obj/*.o
    cp "$work/zlib/zlib.h" "$work/zlib/zconf.h" "$prefix/include/"
    printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
        "$prefix" "$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$work/zlib/zlib.h")" \
        >"$prefix/lib/pkgconfig/zlib.pc"
    # cmake_library NAME OPTION...: configures, builds and installs one CMake library.
    cmake_library() {
        local name=$1
        shift
        cmake -S "$work/$name" -B "$work/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRINDLEMARK_WINDOWS_PREFIXES="$prefix" \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
            -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
            nice -n 19 cmake --build "$work/$name-build" -j 2 >>"$work/$name.log" 2>&1 &&
            cmake --install "$work/$name-build" >>"$work/$name.log" 2>&1 || {
            tail -30 "$work/$name.log" >&2
            return 1
        }
    }
    cmake_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    cmake_library libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF
    cmake_library libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
        -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
        -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
        -DWEBP_BUILD_EXTRAS=OFF
    cmake_library tiff -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
        -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dwebp=ON -Dlzma=OFF -Dzstd=OFF -Djbig=OFF -Dlerc=OFF \
        -Dlibdeflate=OFF -Dpixarlog=OFF
    # The pkg-config files name the folder this build is renamed to.
    sed -i "s|$prefix|${prefix%.partial}|g" "$prefix"/lib/pkgconfig/*.pc
}

# Qt for Windows, static and minimal; the host's Qt 6.4.2 provides moc, rcc and the other tools.
# Debian's tarball lacks iaccessible2, wintab and sqlite, hence no accessibility, tablet or SQL.
# No Direct2D: the Windows plugin draws with GDI and its fonts come through DirectWrite.
build_qt() {
    local version=$1 work=$2 prefix=$3
    unpack_source qt6-base "$work/src"
    mkdir -p "$work/build"
    (cd "$work/build" && "$work/src/configure" -release -static -xplatform win32-g++ \
        -device-option CROSS_COMPILE=$windows_triplet- -qt-host-path /usr -prefix "$prefix" \
        -nomake examples -nomake tests -no-opengl -no-dbus -no-feature-vulkan -no-icu \
        -no-fontconfig -no-feature-sql -no-feature-network -no-feature-concurrent \
        -no-feature-xml -no-feature-printsupport -no-feature-accessibility \
        -no-feature-tabletevent -no-feature-jpeg -no-feature-direct2d \
        -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -- \
        -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DQT_HOST_PATH=/usr -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
        -DCMAKE_FIND_ROOT_PATH=/usr/$windows_triplet -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY >"$work/configure.log" 2>&1) || {
        tail -30 "$work/configure.log" >&2
        return 1
    }
    nice -n 19 cmake --build "$work/build" --parallel 2 >"$work/build.log" 2>&1 || {
        tail -30 "$work/build.log" >&2
        return 1
    }
    cmake --install "$work/build" >/dev/null
}

# Qt 6.4's Windows plugin uses the DirectWrite font database, which its Gui library builds only
# together with Direct2D (left out above). The two files, from the same source, compiled against
# the cached Qt into a library of their own; the one DirectWrite call of the font database base that
# needs Direct2D (faces made from font data in memory, which the program never adds) answers that
# it has none.
build_qt_directwrite() {
    local version=$1 work=$2 prefix=$3 qtver f
    unpack_source qt6-base "$work/src"
    qtver=$(basename "$(ls -d "$qt"/include/QtCore/[0-9]*)")
    # As Qt compiles its own files: without exceptions.
    local flags=(-std=c++17 -O2 -fno-exceptions -DNDEBUG -DQT_NO_DEBUG -DQT_STATIC -DUNICODE -D_UNICODE
        -DQT_GUI_LIB -DQT_CORE_LIB -I"$qt/include" -I"$qt/include/QtCore" -I"$qt/include/QtGui"
        -I"$qt/include/QtCore/$qtver" -I"$qt/include/QtCore/$qtver/QtCore"
        -I"$qt/include/QtGui/$qtver" -I"$qt/include/QtGui/$qtver/QtGui" -I"$qt/mkspecs/win32-g++")
    mkdir -p "$work/obj" "$prefix/lib"
    for f in qwindowsdirectwritefontdatabase qwindowsfontenginedirectwrite; do
        nice -n 19 "$cxx" "${flags[@]}" -c "$work/src/src/gui/text/windows/$f.cpp" -o "$work/obj/$f.o"
    done
    printf '%s\n' '#include <QtGui/private/qwindowsfontdatabasebase_p.h>' \
        'IDWriteFontFace *QWindowsFontDatabaseBase::createDirectWriteFace(const QByteArray &) const' \
        '{ return nullptr; }' >"$work/face.cpp"
    "$cxx" "${flags[@]}" -c "$work/face.cpp" -o "$work/obj/face.o"
    "$windows_triplet-ar" rcs "$prefix/lib/libQt6GuiDirectWrite.a" "$work"/obj/*.o
}

giflib=$(cached giflib "$(source_version giflib)" build_giflib)
gtest=$(cached googletest "$(dpkg-query -W -f='${Version}' libgtest-dev)" build_googletest "$toolchain")
pictures=$(cached picture-libraries \
    "$(for p in zlib libpng1.6 libjpeg-turbo libwebp tiff; do printf '%s_' "$(source_version $p)"; done)" \
    build_picture_libraries "$toolchain")
qt=$(cached qt6-base "$(source_version qt6-base)" build_qt)
qt_directwrite=$(cached qt6-directwrite "$(source_version qt6-base)" build_qt_directwrite \
    "$qt/lib/libQt6Gui.a")
flock -u 9

if [ "${BRINDLEMARK_WINDOWS_LIBRARIES_ONLY:-}" = 1 ]; then
    log "Libraries ready"
    exit 0
fi

# The program, the batch command and the converter, with the project's own CMake.
wineprefix=$build/wineprefix
log "Building Brindlemark for Windows in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DBRINDLEMARK_WINDOWS_PREFIXES="$giflib;$pictures;$gtest;$qt_directwrite" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/env;WINEPREFIX=$wineprefix;WINEDEBUG=-all;$windows_wine" \
    >"$build.configure.log" 2>&1 || { tail -30 "$build.configure.log" >&2; exit 1; }
mv "$build.configure.log" "$build/configure.log"
nice -n 19 cmake --build "$build" -j 2 --target brindlemark brindlemark-join nconvert

# The installed folder, packed twice: the installer and the portable zip.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
stage=$build/package/Brindlemark
rm -rf "$build/package"
cmake --install "$build" --prefix "$stage" >/dev/null
for exe in brindlemark.exe brindlemark-join.exe nconvert.exe; do
    # Linked statically: no DLL of the compiler's runtime or of a library may be needed.
    if "$windows_triplet-objdump" -p "$stage/$exe" | grep 'DLL Name' |
        grep -iE 'libstdc|libgcc|winpthread|libgomp|qt6|gif|png|zlib|freetype'; then
        echo "$exe needs the DLLs above, which are not shipped" >&2
        exit 1
    fi
done

log "Packing Brindlemark $version"
files=$build/package/files.nsh
{
    echo '!macro InstallFiles'
    (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
        dir=$(dirname "${file#./}")
        [ "$dir" = . ] && dir="" || dir="\\${dir//\//\\}"
        echo "    SetOutPath \"\$INSTDIR$dir\""
        echo "    File \"$stage/${file#./}\""
    done
    echo '    SetOutPath "$INSTDIR"'
    echo '!macroend'
    echo '!macro RemoveFiles'
    (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
        echo "    Delete \"\$INSTDIR\\$(tr '/' '\\' <<<"${file#./}")\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
        echo "    RMDir \"\$INSTDIR\\$(tr '/' '\\' <<<"${dir#./}")\""
    done
    echo '!macroend'
} >"$files"
setup=$build/Brindlemark-Setup-$version.exe
portable=$build/Brindlemark-$version-portable.zip
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" -DOUTFILE="$setup.tmp" \
    "$root/resources/windows/installer.nsi"
mv "$setup.tmp" "$setup"
rm -f "$portable.tmp"
(cd "$build/package" && zip -qr -9 "$portable.tmp" Brindlemark)
mv "$portable.tmp" "$portable"
log "Done: $setup ($(du -k "$setup" | cut -f1) KiB), $portable ($(du -k "$portable" | cut -f1) KiB)"
