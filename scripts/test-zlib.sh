#!/usr/bin/env bash
# The zlib inflater, natively: Vendle built with -DVENDLE_INFLATE=zlib (zlib's inflate
# with our own Adler-32, the Windows build's inflater) under AddressSanitizer and
# UndefinedBehaviorSanitizer (build/test-zlib), then every test of Vendle's test programs
# run against it: the unit tests (Adler-32 and inflating among them), the end-to-end and
# the fault tests. Lirrup and the shared code do not depend on the inflater and are left
# to the main build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

build=build/test-zlib
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=ON -DBUILD_TESTING=ON \
  -DVENDLE_INFLATE=zlib >/dev/null
cmake --build "$build" -j"$jobs" --target Vendle vendle_tests vendle_fault_tests \
  >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
# The test programs left unbuilt stand in ctest's list as <program>_NOT_BUILT.
ctest --test-dir "$build" -j"$jobs" -E '_NOT_BUILT$' --output-on-failure \
  >"$build/ctest.log" 2>&1 || {
  tail -n 80 "$build/ctest.log"
  echo "test-zlib: tests failed with the zlib inflater"
  exit 1
}
echo "test-zlib: $(grep -c ' Passed ' "$build/ctest.log") tests passed with the zlib inflater"
