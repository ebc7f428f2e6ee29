# Sourced by ./test, ./run and every script of scripts/ and bench/: the one rule for how
# many jobs a build, a ctest run or clang-tidy runs at once, in $jobs. JOBS=N in the
# environment sets it; otherwise it is the processors this process may use, at most 8, so
# that one run does not take a large shared machine whole.
if [ -n "${JOBS:-}" ]; then
  case $JOBS in
    *[!0-9]* | 0*) echo "JOBS is a whole number from 1, not '$JOBS'" >&2; exit 2 ;;
  esac
  jobs=$JOBS
else
  jobs=$(nproc)
  [ "$jobs" -le 8 ] || jobs=8
fi
