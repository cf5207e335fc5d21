#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build, the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, the formatting check and a short fuzzing run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
export BRINDLEMARK_WERROR=ON # every tree is built with warnings as errors
export QT_QPA_PLATFORM=offscreen

echo "== Formatting"
(cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror)

echo "== Build and test"
bash "$root/scripts/build.sh" release
(cd "$root" && ctest --preset release -j "$jobs")

# Root reads and writes regardless of permissions, so the tests of unreadable and unwritable
# folders skip above; run them once more as an unprivileged user where the build is reachable.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
    setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$root/build/tests/test_bad_input"; then
    echo "== Permission tests as an unprivileged user"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
        env HOME=/tmp BRINDLEMARK_TEST_BIN="$root/build/bin")
    "${as_nobody[@]}" "$root/build/tests/test_bad_input" --gtest_filter='BadOutput.*'
    "${as_nobody[@]}" "$root/build/tests/test_folder_services" \
        --gtest_filter='*FolderWithoutPermission*'
fi

echo "== Build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
bash "$root/scripts/build.sh" asan
(cd "$root" && ctest --preset asan -j "$jobs")

if [ -x "$root/scripts/fuzz.sh" ] || [ -f "$root/scripts/fuzz.sh" ]; then
    echo "== Short fuzzing run"
    bash "$root/scripts/fuzz.sh" 10
fi
echo "All tests passed."
