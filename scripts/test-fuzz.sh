#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz), and the inflate target once more with the
# zlib inflater (build/fuzz-zlib, -DVENDLE_INFLATE=zlib: the Windows build's inflater),
# replays the committed regression inputs (fuzz/regressions/<target>/), then fuzzes every
# target at once for FUZZ_SECONDS each.
# Fails on any finding: a crash, a sanitizer report, a leak, a timeout or an allocation
# beyond the limit. Skipped, with the reason, when clang or libFuzzer is missing.
#   FUZZ_SECONDS=600 scripts/test-fuzz.sh      a longer run
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/jobs.sh

# The one place that sets how long each target runs.
seconds=${FUZZ_SECONDS:-60}
targets=(name_file_fuzzer archive_fuzzer path_strings_fuzzer audio_header_fuzzer stream_fuzzer
         adpcm_fuzzer inflate_differential_fuzzer)

if ! command -v clang++ >/dev/null; then
  echo "test-fuzz: skipped, clang++ is not installed"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address -o /dev/null - 2>/dev/null; then
  echo "test-fuzz: skipped, clang++ cannot link libFuzzer (libfuzzer-14-dev, libclang-rt-14-dev)"
  exit 0
fi

build=$root/build/fuzz
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
zlibBuild=$root/build/fuzz-zlib
cmake -S fuzz -B "$zlibBuild" -DCMAKE_CXX_COMPILER=clang++ -DVENDLE_INFLATE=zlib >/dev/null
cmake --build "$zlibBuild" -j"$jobs" --target inflate_differential_fuzzer >/dev/null
# Each run: a label, the program, and the target whose seeds and regression inputs it takes.
runs=()
for target in "${targets[@]}"; do runs+=("$target|$build/$target|$target"); done
runs+=("inflate_differential_fuzzer.zlib|$zlibBuild/inflate_differential_fuzzer|inflate_differential_fuzzer")

rm -rf "$build/seeds" "$build/logs" "$build/findings"
mkdir -p "$build/logs" "$build/findings"
"$build/make_seeds" "$build/seeds"

# A finding's input is written to findings/; the tools' outputs go to each target's
# scratch directory, below a TMPDIR of this run's own: in memory, where there is a
# writable one, since every input creates and removes files.
base=${TMPDIR:-/tmp}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
TMPDIR=$(mktemp -d "$base/test-fuzz.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
options=(-timeout=10 -malloc_limit_mb=64 -rss_limit_mb=2048 -max_len=8192 -close_fd_mask=1
         -print_final_stats=1 "-artifact_prefix=$build/findings/")

for run in "${runs[@]}"; do
  IFS='|' read -r label program target <<<"$run"
  regressions=("$root/fuzz/regressions/$target"/*)
  [ -e "${regressions[0]}" ] || continue
  echo "test-fuzz: replaying ${#regressions[@]} regression input(s) of $label"
  "$program" "${options[@]}" "${regressions[@]}" >"$build/logs/$label.replay.log" 2>&1 || {
    cat "$build/logs/$label.replay.log"
    echo "test-fuzz: $label fails on a regression input"
    exit 1
  }
done

echo "test-fuzz: running ${#runs[@]} targets for ${seconds} s each, in parallel"
pids=()
for run in "${runs[@]}"; do
  IFS='|' read -r label program target <<<"$run"
  mkdir -p "$build/corpus/$label"
  # Through a pipe: the targets cap the size of the files they write, their log included.
  ( "$program" "${options[@]}" -max_total_time="$seconds" \
      "$build/corpus/$label" "$build/seeds/$target" 2>&1 | cat >"$build/logs/$label.log"
    exit "${PIPESTATUS[0]}" ) &
  pids+=($!)
done

failed=0
for i in "${!runs[@]}"; do
  IFS='|' read -r target _ _ <<<"${runs[$i]}"
  if wait "${pids[$i]}"; then
    summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/logs/$target.log" | tail -n 1 || true)
    echo "test-fuzz: $target: ${summary:-no summary}"
  else
    failed=1
    tail -n 60 "$build/logs/$target.log"
    echo "test-fuzz: $target FAILED; its input is in $build/findings/"
  fi
done
exit "$failed"
