#!/usr/bin/env bash
# Times Vendle and Lirrup against the tools a user would reach for on the same bytes, side
# by side in one run, each command in a fresh output directory, and checks that our tools
# wrote exactly what they should.
#
#   bench/run.sh [--rounds R] [--runs N] [--work DIR] [--build DIR]
#                                    the full benchmark (about ten minutes)
#   bench/run.sh --smoke [--build DIR]   a tiny workload, one run each
#
# The workload (~1.3 GB) is generated once into the work directory (default
# build/bench-work) and made again only when its generator changes. The table of medians,
# min-max, ratios tool/peer and peak memory is printed at the end and kept in
# WORK/results.md. The tools are single-threaded; nothing is pinned, so on a shared machine
# the figures carry its noise: compare the ratios of one run, not absolute times. To keep a
# burst of load from landing on one command only, every group runs in R rounds (default 3)
# of N runs per command (default 3), and each command's figure is the median of its round
# medians.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/ensure-packages.sh"

smoke=0
runs=3
rounds=3
work=""
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1 ;;
    --runs) runs=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --work) work=$2; shift ;;
    --build) build=$2; shift ;;
    *) echo "usage: bench/run.sh [--smoke] [--rounds R] [--runs N] [--work DIR] [--build DIR]" >&2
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

ensure_packages cmake g++ make zlib1g-dev libgtest-dev time hyperfine libarchive-tools unzip \
  zip ffmpeg sox

# The tools, the generator, the raw inflate loop and the decoder loop, optimised unless a
# build directory (such as ./test's) is given.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" -j8 --target Vendle Lirrup make_workload raw_inflate write_floor \
  decode_speed >/dev/null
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
rm -rf "$results"
mkdir -p "$results"
failures=0

# time_group NAME ROUNDS "label|command" ...: ROUNDS hyperfine runs of the commands side by
# side, each run in a fresh $out; then each command once more under /usr/bin/time for its
# peak memory, leaving its output in $out for check_output.
time_group() {
  local name=$1 group_rounds=$2
  shift 2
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
    game_*/Vendle | small_*/Vendle)
      diff -r "$work/${name%_*}/files" "$out" >/dev/null || fail "$name: $label output differs" ;;
    names/Vendle*)
      [ "$(find "$out" -type f | wc -l)" = "$(wc -l <"$work/game/names.txt")" ] ||
        fail "$name: $label wrote a wrong number of files" ;;
    audio_big/Lirrup)
      diff -r "$work/audio/expected" "$out" >/dev/null || fail "$name: $label output differs" ;;
    audio_small/Lirrup)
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
time_group game_zlib "$rounds" \
  "Vendle|$vendle $g/GAME_Z.PAK /names=$g/names.txt" \
  "raw inflate|$build/bench/raw_inflate $g/GAME_Z.PAK" \
  "unzip -q|unzip -q $g/game.zip" \
  "bsdtar -xf|bsdtar -xf $g/game.zip"
time_group game_stored "$rounds" \
  "Vendle|$vendle $g/GAME_S.PAK /names=$g/names.txt" \
  "tar -xf|tar -xf $g/game.tar" \
  "bsdtar -xf|bsdtar -xf $g/game.tar" \
  "cp -r|cp -r $g/files/. ."
time_group small_zlib "$rounds" \
  "Vendle|$vendle $s/SMALL_Z.PAK /names=$s/names.txt" \
  "raw inflate|$build/bench/raw_inflate $s/SMALL_Z.PAK" \
  "unzip -q|unzip -q $s/small.zip" \
  "bsdtar -xf|bsdtar -xf $s/small.zip"
time_group small_stored "$rounds" \
  "Vendle|$vendle $s/SMALL_S.PAK /names=$s/names.txt" \
  "tar -xf|tar -xf $s/small.tar" \
  "bsdtar -xf|bsdtar -xf $s/small.tar" \
  "cp -r|cp -r $s/files/. ." \
  "write floor|$build/bench/write_floor $s/SMALL_S.PAK $s/names.txt"
time_group names "$rounds" \
  "Vendle no names|$vendle $g/GAME_Z.PAK" \
  "Vendle 1M names|$vendle $g/GAME_Z.PAK /names=$g/names_1m.txt"
time_group audio_big "$rounds" \
  "Lirrup|$lirrup $work/audio/BIG.RWS" \
  "sox|$(sox_all "$work/audio")" \
  "ffmpeg|$(ffmpeg_all "$work/audio")"
time_group audio_small "$rounds" \
  "Lirrup|$lirrup '$work/audio_small/*.RWS'" \
  "sox|$(sox_all "$work/audio_small")"
# ffmpeg takes half a minute per run here: one round, still side by side with sox.
time_group audio_small_ffmpeg 1 \
  "sox|$(sox_all "$work/audio_small")" \
  "ffmpeg|$(ffmpeg_all "$work/audio_small")"

echo "== decoder"
"$build/bench/decode_speed" "$([ $smoke = 1 ] && echo 0.05 || echo 2)" 2>/dev/null |
  tee "$results/decoder.log"

# The limits peak memory is held to.
largest_entry=$(find "$g/files" "$s/files" -type f -printf '%s\n' | sort -n | tail -1)
chunk_size() {  # the audio data chunk's payload size of a stream file
  local header
  header=$(od -An -tu4 -j16 -N4 "$1")
  od -An -tu4 -j$((28 + header)) -N4 "$1" | tr -d ' '
}
largest_chunk=0
for f in "$work"/audio/*.RWS "$work"/audio_small/*.RWS; do
  size=$(chunk_size "$f")
  [ "$size" -gt "$largest_chunk" ] && largest_chunk=$size
done

groups="game_zlib game_stored small_zlib small_stored names audio_big audio_small
  audio_small_ffmpeg"
csvs=()
for name in $groups; do csvs+=("$results/$name".*.csv); done
awk -F, -v largest_entry="$largest_entry" -v largest_chunk="$largest_chunk" \
  -v cores="$(nproc)" -v runs="$runs" -v rounds="$rounds" -v warmup="$warmup" \
  -v smoke=$smoke -f - \
  "$results"/rss.csv "$results"/decoder.log "${csvs[@]}" <<'AWK' | tee "$results.md"
function group(file) { sub(/.*\//, "", file); sub(/\.[0-9]+\.csv$/, "", file); return file }
function median(key,   n, i, j, v, sorted) {
  n = count[key]
  for (i = 1; i <= n; i++) sorted[i] = medians[key, i]
  for (i = 2; i <= n; i++)
    for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      v = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = v
    }
  return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}
FILENAME ~ /rss\.csv$/ { rss[$1 "/" $2] = $3; next }
FILENAME ~ /decoder\.log$/ {
  # The slowest channel count is the figure held to the target.
  if (match($0, /[0-9.]+ million samples/)) {
    speed = substr($0, RSTART, RLENGTH - 16) + 0
    if (decoder == "" || speed < decoder) decoder = speed
  }
  next
}
FNR == 1 { next }
{
  key = group(FILENAME) "/" $1; gsub(/"/, "", key)
  if (!(key in count)) { order[++rows] = key; low[key] = $7; high[key] = $8 }
  medians[key, ++count[key]] = $4
  if ($7 < low[key]) low[key] = $7
  if ($8 > high[key]) high[key] = $8
}
END {
  for (i = 1; i <= rows; i++) median_of[order[i]] = median(order[i])
  report()
}
function ratio(g, a, b) { return median_of[g "/" a] / median_of[g "/" b] }
function info(what, value) { printf "| %s | %.2f | | for reference |\n", what, value }
function target(what, value, limit, below) {
  verdict = (below ? value <= limit : value >= limit) && value == value ? "holds" : "MISSED"
  if (verdict == "MISSED") missed++
  printf "| %s | %.2f | %s %g | %s |\n", what, value, below ? "<=" : ">=", limit, verdict
}
function report(   i, part, k, vendle_rss, lirrup_rss) {
  if (smoke)
    print "Smoke run on a tiny workload: it checks the outputs; its figures mean nothing.\n"
  printf "%d cores; %d round(s) of %d warm-up and %d timed run(s) per command, side by\n",
    cores, rounds, warmup, runs
  print "side; the median of the round medians in seconds, min-max over all timed runs.\n"
  print "| work | command | median s | min-max s | peak RSS MiB |"
  print "|---|---|---|---|---|"
  for (i = 1; i <= rows; i++) {
    split(order[i], part, "/")
    printf "| %s | %s | %.3f | %.3f-%.3f | %.1f |\n", part[1], part[2], median_of[order[i]],
      low[order[i]], high[order[i]], rss[order[i]] / 1024
  }
  print ""
  print "| target | measured | limit | verdict |"
  print "|---|---|---|---|"
  target("game zlib: Vendle / bsdtar", ratio("game_zlib", "Vendle", "bsdtar -xf"), 0.9, 1)
  target("game zlib: Vendle / unzip", ratio("game_zlib", "Vendle", "unzip -q"), 0.5, 1)
  target("game zlib: Vendle / raw inflate", ratio("game_zlib", "Vendle", "raw inflate"), 1.3, 1)
  target("game stored: Vendle / cp -r", ratio("game_stored", "Vendle", "cp -r"), 1.1, 1)
  target("small stored: Vendle / tar", ratio("small_stored", "Vendle", "tar -xf"), 0.8, 1)
  info("small stored: write floor / tar", ratio("small_stored", "write floor", "tar -xf"))
  info("small stored: Vendle / write floor", ratio("small_stored", "Vendle", "write floor"))
  target("small zlib: Vendle / unzip", ratio("small_zlib", "Vendle", "unzip -q"), 0.8, 1)
  target("1M names: added time / run without", ratio("names", "Vendle 1M names",
    "Vendle no names") - 1, 0.5, 1)
  target("big audio: Lirrup / sox", ratio("audio_big", "Lirrup", "sox"), 0.33, 1)
  target("small audio: Lirrup / sox", ratio("audio_small", "Lirrup", "sox"), 0.5, 1)
  target("decoder, million samples/s", decoder, 500, 0)
  vendle_rss = 0
  lirrup_rss = 0
  # The name table's memory follows the name file, not the archive: the names run is
  # shown above but not held to this limit.
  for (k in rss) {
    if (k ~ /^(game|small)_[a-z]+\/Vendle$/ && rss[k] > vendle_rss) vendle_rss = rss[k]
    if (k ~ /\/Lirrup$/ && rss[k] > lirrup_rss) lirrup_rss = rss[k]
  }
  target("Vendle peak MiB, limit 2 x largest entry + 16", vendle_rss / 1024,
    2 * largest_entry / 1048576 + 16, 1)
  target("Lirrup peak MiB, limit data chunk + 16", lirrup_rss / 1024,
    largest_chunk / 1048576 + 16, 1)
}
AWK

if [ $failures -gt 0 ]; then
  echo "bench: $failures output check(s) failed"
  exit 1
fi
echo "bench: all outputs checked; the table is in $results.md"
