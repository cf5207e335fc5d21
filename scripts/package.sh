#!/usr/bin/env bash
# Builds the release tree and makes the Debian package from it with CPack:
# build/package/brindlemark_<version>_<architecture>.deb, its Depends worked out by dpkg-shlibdeps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release
cd "$root"
rm -f build/package/brindlemark_*.deb
cpack --preset deb
package=$(ls build/package/brindlemark_*.deb)
echo "Package: $root/$package"
dpkg-deb --field "$package" Package Version Installed-Size Depends
