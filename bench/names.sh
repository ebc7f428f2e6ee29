#!/usr/bin/env bash
# Measures the name generator of Vendle on a workload modelled on a game's data (see
# bench/names_workload.cc): how many of the entries that the name file does not know, but
# that some content names or that derive from a known name, "/generatenames=" names
# (recall), how many of its names are right (precision), and what it costs: a run with
# "/generatenames=" and one with "/list /generatenames=" against a plain extraction of the
# workload's big archive, side by side in one hyperfine run.
#
#   bench/names.sh [--smoke] [--build DIR]
#
# The full workload (~330 MiB, in build/names-work) is timed in 5 runs per command after
# a warm-up; --smoke makes a tiny one (build/names-smoke) and runs each command once. The
# tools come from a Release tree in build/bench unless --build names another.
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

# The time, on the big archive.
plain="$vendle $work/WORLD.PAK /names=$work/known.txt"
hyperfine --style basic --warmup "$warmup" --runs "$runs" \
  --prepare "rm -rf '$out' && mkdir '$out'" --export-csv "$work/names.csv" \
  -n "plain extraction" "cd '$out' && $plain" \
  -n "with /generatenames=" "cd '$out' && $plain /generatenames=$work/world.txt" \
  -n "/list /generatenames=" "cd '$out' && $plain /list /generatenames=$work/world.txt" \
  >"$work/names.log" 2>&1 || { cat "$work/names.log"; exit 1; }

status=0
awk -F, -v smoke=$smoke -v runs="$runs" -v warmup="$warmup" -f - "$work/score.txt" \
  "$work/names.csv" >"$work/names.md" <<'AWK' || status=$?
FILENAME ~ /score\.txt$/ {
  if ($0 ~ /^recall/) { split($0, part, " "); recall = part[2] }
  if ($0 ~ /^precision/) { split($0, part, " "); precision = part[2] }
  if ($0 ~ /^entries/) entries = $0
  if ($0 ~ /^found/) found = $0
  next
}
FNR == 1 { next }
{ gsub(/"/, "", $1); median[$1] = $4; low[$1] = $7; high[$1] = $8; order[++rows] = $1 }
function target(what, value, limit, below,   verdict) {
  verdict = (below ? value <= limit : value >= limit) ? "holds" : "MISSED"
  if (verdict == "MISSED") missed++
  printf "| %s | %.2f | %s %g | %s |\n", what, value, below ? "<=" : ">=", limit, verdict
}
END {
  if (smoke) print "Smoke run on a tiny workload: its figures mean nothing.\n"
  print entries "; " found ".\n"
  printf "WORLD.PAK, %d warm-up and %d timed run(s) per command, side by side; seconds.\n\n",
    warmup, runs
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
