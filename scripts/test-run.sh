#!/usr/bin/env bash
# Checks that ./run leaves the source tree as it was: the demo writes only below build/,
# and a tool run through ./run from another folder writes only into that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fail() {
  echo "test-run: $*" >&2
  exit 1
}

before=$(git status --porcelain --untracked-files=all)
./run >/dev/null
outside=$(mktemp -d)
trap 'rm -rf "$outside"' EXIT
input=$root/build/demo/input
(cd "$outside" &&
  "$root/run" Vendle "$input/DEMO.PAK" /names="$input/names.txt" >/dev/null &&
  "$root/run" Lirrup "$input/*.RWS" >/dev/null)
for made in DEMO.PAK_12727737.dat docs/readme.txt Sweep.wav Chord.wav; do
  [ -f "$outside/$made" ] || fail "./run from another folder did not write $made there"
done
after=$(git status --porcelain --untracked-files=all)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") || true
  fail "./run changed the source tree"
fi
echo "test-run: ./run and ./run from another folder left the source tree as it was"
