#!/bin/sh
# Runs a cross-built program under Wine in the build's own prefix (or WINEPREFIX; a new one is
# made with the DPI VELMORA_PREFIX_DPI gives, when set).
# winedbg.exe=d: without it a crash is caught by Wine's debugger and the process exits 0.
# mscoree,mshtml=: never ask to install Mono or Gecko.
here=$(cd "$(dirname "$0")" && pwd)
prog=$1
dir=$(cd "$(dirname "$prog")" && pwd)
# The prefix lives in the build folder: the nearest ancestor of the program that holds CMakeCache.txt.
build=$dir
while [ "$build" != "/" ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
[ -f "$build/CMakeCache.txt" ] || build=$dir
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/.velmora-ready" ]; then
  "$here/wine-prefix.sh" "$WINEPREFIX" ${VELMORA_PREFIX_DPI:-} || exit 1
fi
# The first program of a prefix starts Wine's services, which inherit its output and outlive it:
# writing to a pipe (CTest's), they would hold it open, and the program would seem to run until
# the services end. So the output goes through files, passed on when the program has ended.
out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
trap 'exit 130' INT TERM
# Now and then, on a loaded machine, Wine ends at once with a failure and prints nothing, before
# the program has run at all (every test program prints as it starts). That is run again, twice
# at most; anything that printed is passed on as it is.
tries=0
while :; do
  wine "$@" >"$out" 2>"$err"
  status=$?
  [ $status -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ $tries -lt 2 ] || break
  tries=$((tries + 1))
  echo "wine-run.sh: Wine ended with $status and printed nothing; running $prog again" >&2
done
cat "$out"
cat "$err" >&2
exit $status
