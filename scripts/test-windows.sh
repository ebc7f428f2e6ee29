#!/usr/bin/env bash
# The Windows stage of ./test. Cross-builds both tools and the unit tests of pure code
# with MinGW-w64 into build/windows and runs those tests under wine; then builds the
# end-to-end tests natively into build/wine-e2e and runs them against Vendle.exe and
# Lirrup.exe through wine, and the native tools of that build against them on the same
# inputs. Skipped, with the reason, when the cross compiler, the MinGW zlib, the GoogleTest
# sources or wine are missing (.ci/run installs them); any failure when they are present
# fails the stage.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/jobs.sh

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=("g++-mingw-w64-x86-64")
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || missing+=("libz-mingw-w64-dev")
# GoogleTest's sources, where tests/windows_unit_tests.cmake looks for them.
gtestFound=
for dir in ${GOOGLETEST_SOURCE_DIR:-} /usr/src/googletest /usr/src/gtest /usr/local/src/googletest \
  /usr/local/src/gtest /usr/share/src/googletest /usr/share/src/gtest; do
  [ -f "$dir/googletest/src/gtest-all.cc" ] && gtestFound=$dir && break
done
[ -n "$gtestFound" ] || missing+=("googletest")
command -v wine >/dev/null || missing+=("wine")
command -v wineserver >/dev/null || missing+=("wineserver")
if [ ${#missing[@]} -gt 0 ]; then
  echo "Windows stage skipped: not installed: ${missing[*]}"
  exit 0
fi

started=$(date +%s)

# A wine of our own under build/, quiet, without a display, and without the .NET and
# HTML runtimes that a new prefix would offer to install. One persistent wineserver
# spares every test program wine's start-up.
export WINEPREFIX=$root/build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 || true  # fails only when one is running already
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot --init >/dev/null 2>&1 || true

echo "== Windows build (MinGW-w64) and its unit tests under wine"
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DWERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build/windows -j"$jobs"
ctest --test-dir build/windows --output-on-failure -j"$jobs"

echo "== End-to-end tests against Vendle.exe and Lirrup.exe under wine"
exe=$root/build/windows
cmake -S . -B build/wine-e2e -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON -DBUILD_TESTING=ON \
  -DTOOLS_UNDER_WINDOWS=ON \
  -DVENDLE_UNDER_TEST="wine '$exe/Vendle/Vendle.exe'" \
  -DVENDLE_WITHOUT_VERSION_UNDER_TEST="wine '$exe/tests/VendleWithoutVersion.exe'" \
  -DVENDLE_EXE="$exe/Vendle/Vendle.exe" -DLIRRUP_EXE="$exe/Lirrup/Lirrup.exe" \
  -DCONSOLE_PROBE="$exe/tests/console_probe.exe" \
  -DLIRRUP_UNDER_TEST="wine '$exe/Lirrup/Lirrup.exe'" >/dev/null
cmake --build build/wine-e2e -j"$jobs" --target vendle_tests vendle_fault_tests lirrup_tests \
  lirrup_fault_tests cross_system_tests
ctest --test-dir build/wine-e2e/tests --output-on-failure -j"$jobs"

echo "Windows stage took $(($(date +%s) - started)) s"
