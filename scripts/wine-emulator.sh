#!/bin/sh
# How the checks run a program of the Windows build: ctest and GoogleTest's test discovery
# (the cross build's emulator), the package check, and the end-to-end tests (RunTool runs
# every "wine ..." command through here). The program runs under wine, its standard output
# and error passed on as it writes them. Now and then, under load, wine ends a program with
# status 1 before the program has printed anything; such a start is made again, at most
# twice, and said so on standard error, or appended to the file WINE_EMULATOR_NOTES names
# (RunTool's own log, so that the output it captures is the program's alone). Every
# program run here prints a line at once and none of ours exits with 1 in silence (one that
# dies under wine gets its exception's code), so nothing else is ever run again.

# Copies standard input to standard output, and says "$1" on descriptor 9 once a byte came.
pass_on() {
  exec 7>&1
  case $(LC_ALL=C dd bs=1 count=1 2>&1 >&7) in
    "1+0 records in"*) echo "$1" >&9 ;;
  esac
  exec 7>&- 9>&-
  cat
}

# One start: its lines on descriptor 9 are "out" or "err" for each stream that carried a
# byte, and "ended STATUS".
start() {
  {
    {
      { wine "$@" 3>&- 4>&- 8>&- 9>&-; echo "ended $?" >&9; } 2>&1 >&8 8>&- |
        pass_on err >&4 8>&-
    } 8>&1 | pass_on out >&3
  } 9>&1
}

exec 3>&1 4>&2
tries=0
while :; do
  outcome=$(start "$@")
  status=$(echo "$outcome" | sed -n 's/^ended //p')
  tries=$((tries + 1))
  case $outcome in *out* | *err*) break ;; esac
  if [ "$status" != 1 ] || [ "$tries" -ge 3 ]; then break; fi
  note="wine ended the program before it ran, status 1; started again: $*"
  if [ -n "${WINE_EMULATOR_NOTES:-}" ]; then
    { echo "$note" >>"$WINE_EMULATOR_NOTES"; } 2>/dev/null
  else
    echo "$note" >&2
  fi
done
exit "$status"
