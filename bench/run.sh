#!/usr/bin/env bash
# Times Vendle and Lirrup against the tools a user would reach for on the same bytes, side
# by side in one run, each command in a fresh output directory, and checks that our tools
# wrote exactly what they should.
#
#   bench/run.sh [--rounds R] [--runs N] [--work DIR] [--build DIR] [--only GROUP,...]
#                                    the full benchmark (about ten minutes)
#   bench/run.sh --smoke [--build DIR]   a tiny workload, one run each
#
# --only runs the groups named (game_zlib, game_stored, small_zlib, small_stored, names,
# audio_big, audio_small, audio_small_ffmpeg, decoder) and keeps the results of the others
# from their last run, so that one measurement takes a minute, not the whole benchmark;
# the table then holds every group measured so far, each with when, at which commit and
# under which load it ran.
#
# The workload (~1.3 GB) is generated once into the work directory (default
# build/bench-work) and made again only when its generator changes. The table of medians,
# min-max, ratios tool/peer and peak memory is printed at the end and kept in
# WORK/results.md. Our tools run on the machine's cores and, beside that, on one thread;
# only the pinned pair is held to one core, so on a shared machine the figures carry its
# noise: compare the ratios of one run, not absolute times. To keep a
# burst of load from landing on one command only, every group runs in R rounds (default 3)
# of N runs per command (default 3), and each command's figure is the median of its round
# medians.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/ensure-packages.sh"
source "$root/scripts/jobs.sh"

smoke=0
runs=3
rounds=3
work=""
build=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1 ;;
    --runs) runs=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --work) work=$2; shift ;;
    --build) build=$2; shift ;;
    --only) only=$2; shift ;;
    *) echo "usage: bench/run.sh [--smoke] [--rounds R] [--runs N] [--work DIR] [--build DIR]" \
         "[--only GROUP,...]" >&2
       exit 2 ;;
  esac
  shift
done
if [ $smoke = 1 ]; then
  runs=1
  rounds=1
  warmup=0
  work=${work:-$root/build/bench-smoke}
else
  warmup=1
  work=${work:-$root/build/bench-work}
fi
build=${build:-$root/build/bench}
case "$work" in /*) ;; *) work=$PWD/$work ;; esac
case "$build" in /*) ;; *) build=$root/$build ;; esac

ensure_packages cmake g++ make zlib1g-dev libdeflate-dev libgtest-dev time hyperfine \
  libarchive-tools unzip zip ffmpeg sox util-linux

# The tools, the generator, the limit loops, the decoder loop and the report,
# optimised unless a build directory (such as ./test's) is given.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" -j"$jobs" --target Vendle Lirrup make_workload extract_limit \
  wav_write_floor decode_speed report >/dev/null
vendle=$build/Vendle/Vendle
lirrup=$build/Lirrup/Lirrup

# The workload, remade when the sources that write it change.
stamp=$(cat "$root"/bench/make_workload.cc "$root"/bench/game_files.cc \
  "$root"/bench/workload_content.cc "$root"/bench/audio_set.cc "$root"/tests/fixtures/*.cc \
  "$root"/tests/fixtures/*.h | md5sum | cut -d' ' -f1)-$smoke
if [ "$(cat "$work/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "Generating the workload in $work ..."
  rm -rf "$work"
  mkdir -p "$work"
  if [ $smoke = 1 ]; then
    "$build/bench/make_workload" --smoke "$work"
  else
    "$build/bench/make_workload" "$work"
  fi
  for set in game small; do
    (cd "$work/$set/files" && tar -cf ../$set.tar . && zip -q -r -X ../$set.zip .)
  done
  echo "$stamp" >"$work/stamp"
fi

out=$work/out
results=$work/results
groups="game_zlib game_stored small_zlib small_stored names audio_big audio_small
  audio_small_ffmpeg decoder"
if [ -z "$only" ]; then
  rm -rf "$results"
else
  for name in ${only//,/ }; do
    [[ " $(echo $groups) " == *" $name "* ]] || { echo "bench: no group $name" >&2; exit 2; }
  done
fi
mkdir -p "$results"
touch "$results/rss.csv" "$results/groups.csv"
failures=0
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
[ -z "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ] || commit+="+"

# Whether group NAME runs now: every group, or those of --only. A group that runs drops
# its results of an earlier run and notes when, where and under which load it runs.
selected() {
  [ -z "$only" ] || [[ ",$only," == *",$1,"* ]] || return 1
  rm -f "$results/$1".*
  grep -v "^$1," "$results/rss.csv" >"$results/rss.tmp" || true
  mv "$results/rss.tmp" "$results/rss.csv"
  grep -v "^$1," "$results/groups.csv" >"$results/groups.tmp" || true
  echo "$1,$(date -u '+%Y-%m-%d %H:%M UTC'),$commit,$(cut -d' ' -f1-3 /proc/loadavg)" \
    >>"$results/groups.tmp"
  mv "$results/groups.tmp" "$results/groups.csv"
}

# time_group NAME ROUNDS "label|command" ...: ROUNDS hyperfine runs of the commands side by
# side, each run in a fresh $out; then each command once more under /usr/bin/time for its
# peak memory, leaving its output in $out for check_output.
time_group() {
  local name=$1 group_rounds=$2
  shift 2
  selected "$name" || return 0
  local args=() job round
  for job in "$@"; do args+=(-n "${job%%|*}" "cd '$out' && ${job#*|}"); done
  echo "== $name"
  for round in $(seq "$group_rounds"); do
    if ! hyperfine --style basic --warmup "$warmup" --runs "$runs" \
      --prepare "rm -rf '$out' && mkdir '$out'" --export-csv "$results/$name.$round.csv" \
      "${args[@]}" >"$results/$name.$round.log" 2>&1; then
      cat "$results/$name.$round.log"
      exit 1
    fi
  done
  for job in "$@"; do
    rm -rf "$out" && mkdir "$out"
    (cd "$out" && /usr/bin/time -f %M -o "$results/rss" sh -c "${job#*|}" >/dev/null)
    echo "$name,${job%%|*},$(cat "$results/rss")" >>"$results/rss.csv"
    check_output "$name" "${job%%|*}"
  done
}

fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}

# What our tools must have written, after their memory run.
check_output() {
  local name=$1 label=$2
  case "$name/$label" in
    game_*/Vendle* | small_*/Vendle* | game_*/limit* | small_*/limit*)
      diff -r "$work/${name%_*}/files" "$out" >/dev/null || fail "$name: $label output differs" ;;
    names/Vendle* | names/limit*)
      [ "$(find "$out" -type f | wc -l)" = "$(wc -l <"$work/game/names.txt")" ] ||
        fail "$name: $label wrote a wrong number of files" ;;
    audio_big/Lirrup*)
      diff -r "$work/audio/expected" "$out" >/dev/null || fail "$name: $label output differs" ;;
    audio_small/Lirrup*)
      diff -r "$work/audio_small/expected" "$out" >/dev/null ||
        fail "$name: $label output differs" ;;
  esac
}

# Shell loops converting every IMA ADPCM WAV of a set, one peer process per file.
sox_all() {
  echo "for f in $1/wav/*.wav; do sox \"\$f\" -e signed -b 16 \"\${f##*/}\" || exit 1; done"
}
ffmpeg_all() {
  echo "for f in $1/wav/*.wav; do" \
    "ffmpeg -loglevel error -nostdin -i \"\$f\" -c:a pcm_s16le \"\${f##*/}\" || exit 1; done"
}

g=$work/game
s=$work/small
# Every group runs our tool on the machine's cores and once more on one thread (the
# sequential path); the compressed game set also with Vendle and bsdtar both pinned to one
# core.
v1="VENDLE_THREADS=1 $vendle"
l1="LIRRUP_THREADS=1 $lirrup"
limit=$build/bench/extract_limit
time_group game_zlib "$rounds" \
  "Vendle|$vendle $g/GAME_Z.PAK /names=$g/names.txt" \
  "Vendle 1 thread|$v1 $g/GAME_Z.PAK /names=$g/names.txt" \
  "limit loop|$limit $g/GAME_Z.PAK $g/names.txt" \
  "limit loop 1 thread|VENDLE_THREADS=1 $limit $g/GAME_Z.PAK $g/names.txt" \
  "unzip -q|unzip -q $g/game.zip" \
  "bsdtar -xf|bsdtar -xf $g/game.zip" \
  "Vendle pinned|taskset -c 0 $vendle $g/GAME_Z.PAK /names=$g/names.txt" \
  "bsdtar pinned|taskset -c 0 bsdtar -xf $g/game.zip"
time_group game_stored "$rounds" \
  "Vendle|$vendle $g/GAME_S.PAK /names=$g/names.txt" \
  "Vendle 1 thread|$v1 $g/GAME_S.PAK /names=$g/names.txt" \
  "limit loop|$limit $g/GAME_S.PAK $g/names.txt" \
  "limit loop 1 thread|VENDLE_THREADS=1 $limit $g/GAME_S.PAK $g/names.txt" \
  "tar -xf|tar -xf $g/game.tar" \
  "bsdtar -xf|bsdtar -xf $g/game.tar" \
  "cp -r|cp -r $g/files/. ."
time_group small_zlib "$rounds" \
  "Vendle|$vendle $s/SMALL_Z.PAK /names=$s/names.txt" \
  "Vendle 1 thread|$v1 $s/SMALL_Z.PAK /names=$s/names.txt" \
  "limit loop|$limit $s/SMALL_Z.PAK $s/names.txt" \
  "limit loop 1 thread|VENDLE_THREADS=1 $limit $s/SMALL_Z.PAK $s/names.txt" \
  "unzip -q|unzip -q $s/small.zip" \
  "bsdtar -xf|bsdtar -xf $s/small.zip"
time_group small_stored "$rounds" \
  "Vendle|$vendle $s/SMALL_S.PAK /names=$s/names.txt" \
  "Vendle 1 thread|$v1 $s/SMALL_S.PAK /names=$s/names.txt" \
  "limit loop|$limit $s/SMALL_S.PAK $s/names.txt" \
  "limit loop 1 thread|VENDLE_THREADS=1 $limit $s/SMALL_S.PAK $s/names.txt" \
  "tar -xf|tar -xf $s/small.tar" \
  "bsdtar -xf|bsdtar -xf $s/small.tar" \
  "cp -r|cp -r $s/files/. ."
time_group names "$rounds" \
  "Vendle no names|$vendle $g/GAME_Z.PAK" \
  "Vendle 1M names|$vendle $g/GAME_Z.PAK /names=$g/names_1m.txt" \
  "limit loop no names|$limit $g/GAME_Z.PAK" \
  "Vendle 1 thread no names|$v1 $g/GAME_Z.PAK" \
  "Vendle 1 thread 1M names|$v1 $g/GAME_Z.PAK /names=$g/names_1m.txt"
time_group audio_big "$rounds" \
  "Lirrup|$lirrup $work/audio/BIG.RWS" \
  "Lirrup 1 thread|$l1 $work/audio/BIG.RWS" \
  "WAV write floor|$build/bench/wav_write_floor $work/audio/expected/*.wav" \
  "sox|$(sox_all "$work/audio")" \
  "ffmpeg|$(ffmpeg_all "$work/audio")"
time_group audio_small "$rounds" \
  "Lirrup|$lirrup '$work/audio_small/*.RWS'" \
  "Lirrup 1 thread|$l1 '$work/audio_small/*.RWS'" \
  "sox|$(sox_all "$work/audio_small")"
# ffmpeg takes half a minute per run here: one round, still side by side with sox.
time_group audio_small_ffmpeg 1 \
  "sox|$(sox_all "$work/audio_small")" \
  "ffmpeg|$(ffmpeg_all "$work/audio_small")"

if selected decoder; then
  echo "== decoder"
  "$build/bench/decode_speed" "$([ $smoke = 1 ] && echo 0.05 || echo 2)" 2>/dev/null |
    tee "$results/decoder.log"
fi

# The report holds every group with results: the ones of this run and, after --only, the
# others from their last run.
"$build/bench/report" "$results" "$work" "$(nproc)" "$runs" "$rounds" "$warmup" "$smoke" \
  $groups | tee "$results.md"

if [ $failures -gt 0 ]; then
  echo "bench: $failures output check(s) failed"
  exit 1
fi
echo "bench: all outputs checked; the table is in $results.md"
