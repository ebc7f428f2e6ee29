#!/usr/bin/env bash
# Measures the name generator of Vendle on a workload modelled on a game's data (see
# bench/names_workload.cc): how many of the entries that the name file does not know, but
# that some content names or that derive from a known name, "/generatenames=" names
# (recall), how many of its names are right (precision), and what it costs: a run with
# "/generatenames=" and one with "/list /generatenames=" against a plain extraction of the
# workload's big archive, side by side.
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
cmake --build "$build" -j8 --target Vendle names_workload >/dev/null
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
  echo "$stamp" >"$work/stamp"
fi

out=$work/out
rm -rf "$out"
mkdir -p "$out"

# Recall and precision over every archive, in list mode.
(cd "$out" && "$vendle" "$work/*.PAK" /list "/names=$work/known.txt" \
  "/generatenames=$work/found.txt" >"$work/list.log")
"$workload" score "$work" "$work/found.txt" | tee "$work/score.txt"

# The time, on the big archive: the commands side by side in each of the rounds, on the
# worker threads the tools take by default and on one, in the opposite order every other
# round (a command after a run that wrote the whole archive is slower than one after a
# listing); a command's figure is the median of its round medians, so that a burst of load
# from elsewhere does not land on one only.
plain="$vendle $work/WORLD.PAK /names=$work/known.txt"
found="/generatenames=$work/world.txt"
commands=(
  "plain extraction|$plain"
  "with /generatenames=|$plain $found"
  "/list /generatenames=|$plain /list $found"
  "plain extraction (1 thread)|VENDLE_THREADS=1 $plain"
  "with /generatenames= (1 thread)|VENDLE_THREADS=1 $plain $found"
)
rm -f "$work"/names.*.csv
for round in $(seq "$rounds"); do
  args=()
  for index in "${!commands[@]}"; do
    [ $((round % 2)) = 0 ] && index=$((${#commands[@]} - 1 - index))
    job=${commands[$index]}
    args+=(-n "${job%%|*}" "cd '$out' && ${job#*|}")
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
END {
  for (i = 1; i <= rows; i++) median[order[i]] = median_of(order[i])
  if (smoke) print "Smoke run on a tiny workload: its figures mean nothing.\n"
  print entries "; " found ".\n"
  printf "WORLD.PAK, %d round(s) of %d warm-up and %d timed run(s) per command, side by\n",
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
  added = 100 * (median["with /generatenames="] / median["plain extraction"] - 1)
  if (smoke) printf "| added by /generatenames=, %% of a plain run | %.2f | | smoke: no target |\n", added
  else target("added by /generatenames=, % of a plain run", added, 30, 1)
  printf "| the same on 1 thread, %% | %.2f | | for reference |\n",
    100 * (median["with /generatenames= (1 thread)"] / median["plain extraction (1 thread)"] - 1)
  printf "| /list /generatenames= / plain run | %.2f | | for reference |\n",
    median["/list /generatenames="] / median["plain extraction"]
  exit (missed > 0 ? 1 : 0)
}
AWK
cat "$work/names.md"
if [ $status != 0 ]; then
  echo "names: a target was missed; the table is in $work/names.md"
  exit 1
fi
echo "names: the table is in $work/names.md"
