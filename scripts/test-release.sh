#!/usr/bin/env bash
# Checks on a release build without sanitizers (build/release-checks), the build users run:
#   1. every end-to-end test and the demo with each run of Vendle and Lirrup under
#      Valgrind's memcheck: no memory error, no definite or indirect leak;
#   2. the fault tests against the plain tools, under a real `ulimit -v` of 1 GiB, which a
#      tool built with AddressSanitizer cannot run under.
# Without valgrind the first stage is skipped, with the reason.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/jobs.sh

build=$root/build/release-checks
logs=$build/memcheck
mkdir -p "$build"
# The command the tests run each tool with: under memcheck when MEMCHECK_LOGS is set.
cat >"$build/under-test" <<'WRAPPER'
#!/bin/sh
tool=$1
shift
[ -n "${MEMCHECK_LOGS:-}" ] || exec "$tool" "$@"
exec valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --log-file="$MEMCHECK_LOGS/%p.log" "$tool" "$@"
WRAPPER
chmod +x "$build/under-test"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DBUILD_TESTING=ON \
  "-DVENDLE_UNDER_TEST=$build/under-test $build/Vendle/Vendle" \
  "-DLIRRUP_UNDER_TEST=$build/under-test $build/Lirrup/Lirrup" >/dev/null
cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

if command -v valgrind >/dev/null; then
  rm -rf "$logs"
  mkdir -p "$logs"
  # Left out: the fault tests, which limit and measure memory; a test under a file-size
  # limit, which would cut memcheck's own log short, skips itself under memcheck.
  MEMCHECK_LOGS=$logs ctest --test-dir "$build" -j"$jobs" --timeout 300 -LE faults \
    --output-on-failure >"$build/memcheck-ctest.log" 2>&1 || {
    tail -n 80 "$build/memcheck-ctest.log"
    echo "test-release: tests failed under memcheck"
    exit 1
  }
  demo=$build/demo
  rm -rf "$demo"
  mkdir -p "$demo/input"
  "$build/tests/fixtures/make_demo" "$demo/input"
  (cd "$demo" && export MEMCHECK_LOGS=$logs &&
    "$build/under-test" "$build/Vendle/Vendle" input/DEMO.PAK /names=input/names.txt >/dev/null &&
    "$build/under-test" "$build/Lirrup/Lirrup" 'input/*.RWS' >/dev/null)

  runs=$(ls "$logs" | wc -l)
  bad=$(grep -L 'ERROR SUMMARY: 0 errors' "$logs"/*.log || true)
  if [ "$runs" -eq 0 ] || [ -n "$bad" ]; then
    for log in $bad; do cat "$log"; done
    echo "test-release: memcheck found errors in $(echo "$bad" | wc -w) of $runs runs"
    exit 1
  fi
  echo "test-release: $runs runs of the tools under memcheck, no errors, no leaks"
else
  echo "test-release: memcheck skipped, valgrind is not installed"
fi

ctest --test-dir "$build" -j"$jobs" --timeout 300 -L faults --output-on-failure \
  >"$build/faults-ctest.log" 2>&1 || {
  tail -n 80 "$build/faults-ctest.log"
  echo "test-release: fault tests failed on the plain build"
  exit 1
}
echo "test-release: fault tests passed on the plain build: $(grep -c 'Passed' "$build/faults-ctest.log") tests"
