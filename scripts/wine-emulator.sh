#!/bin/sh
# How the checks run a program of the Windows build (ctest and GoogleTest's test discovery,
# as the cross build's emulator, and the package check): under wine, with its standard
# output and error passed on once it has ended. Now and then, under load, wine ends a
# program with status 1 before the program has printed anything; such a start is made
# again, at most twice, and said so on standard error. Every program run here prints a line
# at once and none of ours exits with 1 in silence (one that dies under wine gets its
# exception's code), so nothing else is ever run again.
out= err=
trap 'rm -f "$out" "$err"' EXIT
out=$(mktemp) && err=$(mktemp) || exit 125
tries=0
while :; do
  wine "$@" >"$out" 2>"$err"
  status=$?
  tries=$((tries + 1))
  if [ "$status" -ne 1 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$tries" -ge 3 ]; then
    break
  fi
  echo "wine ended the program before it ran, status 1; started again: $*" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
