#!/usr/bin/env bash
# Runs the end-to-end tests and the demo with every run of Vendle and Lirrup under
# Valgrind's memcheck, on a release build without sanitizers (build/valgrind), and fails
# on any memcheck error or any definite or indirect leak. Skipped, with the reason,
# without valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if ! command -v valgrind >/dev/null; then
  echo "test-valgrind: skipped, valgrind is not installed"
  exit 0
fi

build=$root/build/valgrind
logs=$build/memcheck
memcheck="valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect"
memcheck+=" --errors-for-leak-kinds=definite,indirect --log-file=$logs/%p.log"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DBUILD_TESTING=ON \
  "-DVENDLE_UNDER_TEST=$memcheck $build/Vendle/Vendle" \
  "-DLIRRUP_UNDER_TEST=$memcheck $build/Lirrup/Lirrup" >/dev/null
cmake --build "$build" -j8 >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
rm -rf "$logs"
mkdir -p "$logs"

# Left out: the fault tests, which limit and measure memory, and the tests under a file-size
# limit, which would cut Valgrind's own log short.
ctest --test-dir "$build" -j8 --timeout 300 -E 'Faults|FileSizeLimit' --output-on-failure \
  >"$build/ctest.log" 2>&1 || {
  tail -n 80 "$build/ctest.log"
  echo "test-valgrind: tests failed under memcheck"
  exit 1
}

demo=$build/demo
rm -rf "$demo"
mkdir -p "$demo/input"
"$build/tests/fixtures/make_demo" "$demo/input"
(cd "$demo" && $memcheck "$build/Vendle/Vendle" input/DEMO.PAK /names=input/names.txt >/dev/null &&
  $memcheck "$build/Lirrup/Lirrup" 'input/*.RWS' >/dev/null)

runs=$(ls "$logs" | wc -l)
bad=$(grep -L 'ERROR SUMMARY: 0 errors' "$logs"/*.log || true)
if [ "$runs" -eq 0 ] || [ -n "$bad" ]; then
  for log in $bad; do cat "$log"; done
  echo "test-valgrind: memcheck found errors in $(echo "$bad" | wc -w) of $runs runs"
  exit 1
fi
echo "test-valgrind: $runs runs of the tools under memcheck, no errors, no leaks"
