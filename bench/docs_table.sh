#!/usr/bin/env bash
# Puts the table of the last bench/run.sh (WORK/results.md) into docs/DEVELOPING.md, in
# place of the one between the lines "<!-- results.md -->" and "<!-- /results.md -->".
#   bench/docs_table.sh [WORK]   (WORK: the workload directory, default build/bench-work)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
results=${1:-$root/build/bench-work}/results.md
docs=$root/docs/DEVELOPING.md
[ -s "$results" ] || { echo "docs_table: no $results; run bench/run.sh first" >&2; exit 1; }
grep -qx '<!-- results.md -->' "$docs" && grep -qx '<!-- /results.md -->' "$docs" ||
  { echo "docs_table: the markers are missing from $docs" >&2; exit 1; }
awk -v results="$results" '
  $0 == "<!-- results.md -->" { print; print ""; while ((getline line < results) > 0) print line
                                print ""; skip = 1; next }
  $0 == "<!-- /results.md -->" { skip = 0 }
  !skip { print }' "$docs" >"$docs.new"
mv "$docs.new" "$docs"
echo "docs_table: $docs holds the table of $results"
