#!/usr/bin/env bash
# Measures the name generator of Vendle on a workload modelled on a game's data (see
# bench/names_workload.cc): how many of the entries that the name file does not know, but
# that some content names or that derive from a known name, "/generatenames=" names
# (recall), how many of its names are right (precision), and what it costs: "/list" and an
# extraction with "/generatenames=" against the same runs without it, side by side, over
# the workload and over 40 small archives with a name file of 1,000,000 lines.
#
#   bench/names.sh [--smoke] [--build DIR]
#
# The full workload (~330 MiB, in build/names-work) is timed in 5 rounds of a warm-up and
# 5 runs per command; --smoke makes a tiny one (build/names-smoke) and runs each command
# once. The tools come from a Release tree in build/bench unless --build names another.
#
# The table and the targets' verdicts are printed and kept in WORK/names.md; a missed
# target fails the script (the time only in the full run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/ensure-packages.sh"
source "$root/scripts/jobs.sh"

smoke=0
build=$root/build/bench
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1 ;;
    --build) case "$2" in /*) build=$2 ;; *) build=$PWD/$2 ;; esac; shift ;;
    *) echo "usage: bench/names.sh [--smoke] [--build DIR]" >&2; exit 2 ;;
  esac
  shift
done
runs=$([ $smoke = 1 ] && echo 1 || echo 5)
rounds=$([ $smoke = 1 ] && echo 1 || echo 5)
warmup=$([ $smoke = 1 ] && echo 0 || echo 1)
work=$root/build/names-$([ $smoke = 1 ] && echo smoke || echo work)

ensure_packages cmake g++ make zlib1g-dev libgtest-dev hyperfine

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" -j"$jobs" --target Vendle names_workload >/dev/null
vendle=$build/Vendle/Vendle
workload=$build/bench/names_workload

# The workload, remade when the sources that write it change.
stamp=$(cat "$root"/bench/names_workload.cc "$root"/bench/workload_content.cc \
  "$root"/tests/fixtures/pak_writer.cc | md5sum | cut -d' ' -f1)-$smoke
if [ "$(cat "$work/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "Generating the names workload in $work ..."
  rm -rf "$work"
  mkdir -p "$work"
  "$workload" make "$work" $([ $smoke = 1 ] && echo --smoke)
  mkdir -p "$work/many"
  "$workload" many "$work/many" $([ $smoke = 1 ] && echo --smoke)
  echo "$stamp" >"$work/stamp"
fi

out=$work/out
rm -rf "$out"
mkdir -p "$out"

# Recall and precision over every archive, in list mode.
(cd "$out" && "$vendle" "$work/*.PAK" /list "/names=$work/known.txt" \
  "/generatenames=$work/found.txt" >"$work/list.log")
"$workload" score "$work" "$work/found.txt" | tee "$work/score.txt"

# The time, over every archive of the workload and over the many small archives with the
# large name file: each command with "/generatenames=" beside the same run without it, side
# by side in each of the rounds, on the worker threads the tools take by default and on one,
# in the opposite order every other round (a command after a run that wrote the whole
# archive is slower than one after a listing); a command's figure is the median of its
# round medians, so that a burst of load from elsewhere does not land on one only.
plain="$vendle '$work/*.PAK' /names=$work/known.txt"
found="/generatenames=$work/timed.txt"
many="$vendle '$work/many/MANY*.PAK' /names=$work/many/many.txt /list"
commands=(
  "plain /list|$plain /list"
  "/list /generatenames=|$plain /list $found"
  "plain extraction|$plain"
  "extraction /generatenames=|$plain $found"
  "plain /list (1 thread)|VENDLE_THREADS=1 $plain /list"
  "/list /generatenames= (1 thread)|VENDLE_THREADS=1 $plain /list $found"
  "plain extraction (1 thread)|VENDLE_THREADS=1 $plain"
  "extraction /generatenames= (1 thread)|VENDLE_THREADS=1 $plain $found"
  "large name file /list|$many"
  "large name file /list /generatenames=|$many $found"
)
rm -f "$work"/names.*.csv
for round in $(seq "$rounds"); do
  args=()
  for index in "${!commands[@]}"; do
    [ $((round % 2)) = 0 ] && index=$((${#commands[@]} - 1 - index))
    job=${commands[$index]}
    args+=(-n "${job%%|*}" "cd '$out' && ${job#*|} >/dev/null")
  done
  hyperfine --style basic --warmup "$warmup" --runs "$runs" \
    --prepare "rm -rf '$out' && mkdir '$out'" --export-csv "$work/names.$round.csv" \
    "${args[@]}" >"$work/names.log" 2>&1 || { cat "$work/names.log"; exit 1; }
done

status=0
awk -F, -v smoke=$smoke -v runs="$runs" -v warmup="$warmup" -v rounds="$rounds" -f - \
  "$work/score.txt" "$work"/names.*.csv >"$work/names.md" <<'AWK' || status=$?
FILENAME ~ /score\.txt$/ {
  if ($0 ~ /^recall/) { split($0, part, " "); recall = part[2] }
  if ($0 ~ /^precision/) { split($0, part, " "); precision = part[2] }
  if ($0 ~ /^entries/) entries = $0
  if ($0 ~ /^found/) found = $0
  next
}
FNR == 1 { next }
{
  gsub(/"/, "", $1)
  if (!($1 in count)) { order[++rows] = $1; low[$1] = $7; high[$1] = $8 }
  medians[$1, ++count[$1]] = $4
  if ($7 < low[$1]) low[$1] = $7
  if ($8 > high[$1]) high[$1] = $8
}
function median_of(key,   n, i, j, v, sorted) {
  n = count[key]
  for (i = 1; i <= n; i++) sorted[i] = medians[key, i]
  for (i = 2; i <= n; i++)
    for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      v = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = v
    }
  return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}
function target(what, value, limit, below,   verdict) {
  verdict = (below ? value <= limit : value >= limit) ? "holds" : "MISSED"
  if (verdict == "MISSED") missed++
  printf "| %s | %.2f | %s %g | %s |\n", what, value, below ? "<=" : ">=", limit, verdict
}
# A time target, checked in the full run only: the smoke workload is too small to time.
function ratio(what, command, peer, limit,   value) {
  value = median[command] / median[peer]
  if (smoke) printf "| %s | %.2f | | smoke: no target |\n", what, value
  else target(what, value, limit, 1)
}
END {
  for (i = 1; i <= rows; i++) median[order[i]] = median_of(order[i])
  if (smoke) print "Smoke run on a tiny workload: its figures mean nothing.\n"
  print entries "; " found ".\n"
  printf "Every archive, and 40 small ones with a name file of 1,000,000 lines that name\n"
  printf "nothing; %d round(s) of %d warm-up and %d timed run(s) per command, side by\n",
    rounds, warmup, runs
  print "side; the median of the round medians in seconds, min-max over all timed runs.\n"
  print "| command | median s | min-max s |"
  print "|---|---|---|"
  for (i = 1; i <= rows; i++)
    printf "| %s | %.3f | %.3f-%.3f |\n", order[i], median[order[i]], low[order[i]],
      high[order[i]]
  print ""
  print "| target | measured | limit | verdict |"
  print "|---|---|---|---|"
  target("recall, %", recall, 90, 0)
  target("precision, %", precision, 99.5, 0)
  ratio("/list /generatenames= / plain /list", "/list /generatenames=", "plain /list", 2)
  ratio("extraction /generatenames= / plain extraction", "extraction /generatenames=",
    "plain extraction", 1.3)
  ratio("the same on 1 thread: /list", "/list /generatenames= (1 thread)",
    "plain /list (1 thread)", 2)
  ratio("the same on 1 thread: extraction", "extraction /generatenames= (1 thread)",
    "plain extraction (1 thread)", 1.3)
  ratio("large name file, 40 archives: /list /generatenames= / plain /list",
    "large name file /list /generatenames=", "large name file /list", 2)
  exit (missed > 0 ? 1 : 0)
}
AWK
cat "$work/names.md"
if [ $status != 0 ]; then
  echo "names: a target was missed; the table is in $work/names.md"
  exit 1
fi
echo "names: the table is in $work/names.md"
