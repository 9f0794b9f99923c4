#!/bin/sh
# Builds the fuzz targets in build/fuzz and runs each for a fixed number of runs.
#   tools/fuzz.sh [RUNS]          e.g. tools/fuzz.sh 20000 (the short pass)
# Environment: FUZZ_SECONDS=N   also stop each target after N seconds
#              FUZZ_PARALLEL=N  run N targets at once (default 1)
#              FUZZ_BUILD_JOBS  build parallelism (default 6)
# Found inputs accumulate in build/fuzz/corpus/<target>; a crash leaves its input in
# build/fuzz/artifacts/ and makes the script fail.
set -eu

runs=${1:-20000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
if [ ! -f "$build/tests/fuzz/targets.txt" ]; then
  grep -A3 "CMake Warning" "$build/configure.log" || true
  echo "fuzz targets not configured (needs clang++ and its libFuzzer runtime)"
  exit 1
fi
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-6}" --target velmora_fuzz

fuzz=$build/tests/fuzz
rm -rf "$build/seeds"
"$fuzz/make_fuzz_seeds" "$build/seeds"
mkdir -p "$build/artifacts" "$build/logs"

run_one() {
  t=$1
  mkdir -p "$build/corpus/$t" "$build/seeds/$t"
  set -- -runs="$runs" -max_len=65536 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-"
  [ -n "${FUZZ_SECONDS:-}" ] && set -- "$@" -max_total_time="$FUZZ_SECONDS"
  if "$fuzz/$t" "$@" "$build/corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1; then
    echo "$t: ok ($(grep -E '^stat::number_of_executed_units' "$build/logs/$t.log" | awk '{print $2}') runs)"
  else
    echo "$t: FAILED, see $build/logs/$t.log"
    tail -40 "$build/logs/$t.log"
    return 1
  fi
}

status=0
parallel=${FUZZ_PARALLEL:-1}
pids=""
count=0
for t in $(cat "$fuzz/targets.txt"); do
  run_one "$t" &
  pids="$pids $!"
  count=$((count + 1))
  if [ "$count" -ge "$parallel" ]; then
    for p in $pids; do wait "$p" || status=1; done
    pids=""
    count=0
  fi
done
for p in $pids; do wait "$p" || status=1; done
exit $status
