#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the product code (common/, Vendle/,
# Lirrup/) and fails on any finding. Skipped, with the reason, without clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

if ! command -v clang-tidy >/dev/null; then
  echo "test-tidy: skipped, clang-tidy is not installed"
  exit 0
fi

build=build/tidy
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The generated sources must exist before their users are checked.
cmake --build "$build" -j"$jobs" >/dev/null

# The Windows platform layer needs the Windows headers; the cross build compiles it.
sources=$(find common Vendle Lirrup -name "*.cc" | sort | grep -v "/platform_win\.cc$")
echo "test-tidy: checking $(echo "$sources" | wc -l) files"
if ! echo "$sources" | xargs -P"$jobs" -n4 clang-tidy -quiet -p "$build" >"$build/tidy.log" 2>&1; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$build/tidy.log" || true
  echo "test-tidy: findings above"
  exit 1
fi
echo "test-tidy: no findings"
