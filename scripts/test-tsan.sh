#!/usr/bin/env bash
# The ThreadSanitizer stage of ./test: both tools and the tests built with clang and
# -fsanitize=thread (build/tsan), then every test run, the end-to-end ones with the tools
# on several worker threads. Any report fails the run of the tool that made it, and so its
# test. Skipped, with the reason, when clang cannot link a ThreadSanitizer program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh

if ! command -v clang++ >/dev/null ||
    ! echo 'int main() { return 0; }' | clang++ -x c++ -fsanitize=thread -o /dev/null - 2>/dev/null; then
  echo "test-tsan: skipped, clang++ cannot link ThreadSanitizer (clang, libclang-rt-14-dev)"
  exit 0
fi

build=build/tsan
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSANITIZE_THREAD=ON -DWERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
# A report ends the tool with status 66 and goes to its output, which the tests compare.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
export VENDLE_THREADS=4 LIRRUP_THREADS=4
ctest --test-dir "$build" -j"$jobs" --timeout 300 --output-on-failure >"$build/ctest.log" 2>&1 || {
  tail -n 80 "$build/ctest.log"
  echo "test-tsan: tests failed under ThreadSanitizer"
  exit 1
}
echo "test-tsan: $(grep -c ' Passed ' "$build/ctest.log") tests passed under ThreadSanitizer"
