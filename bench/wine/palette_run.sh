#!/usr/bin/env bash
# Palette benchmark: the strip's open and the typed character's paint, ours against a reference
# build (typically one of main), in one run. Processes alternate between the two DLLs, so a
# slower or faster stretch of the shared machine weighs on both alike.
#
#   xvfb-run -a bench/wine/palette_run.sh <our build> <reference build> [--rounds R] [--opens N] [--keys K]
#
# Each build folder is a cross build with Velmora2, its data folder and (in ours) palette_bench
# built. Every round runs one process per DLL: its first open, the median of its N - 1 later opens
# and the median of its K characters. Printed: the median over the rounds of each, per build, and
# ours / reference. Goals: the strip within 50 ms, a character within 2 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ $# -ge 2 ] || { echo "usage: $0 <our build> <reference build> [--rounds R] [--opens N] [--keys K]" >&2; exit 2; }
ours=$(cd "$1" && pwd); reference=$(cd "$2" && pwd); shift 2
rounds=9 opens=15 keys=40
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --opens) opens=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
bench="$ours/bin/palette_bench.exe"
for f in "$bench" "$ours/bin/Velmora2.dll" "$reference/bin/Velmora2.dll" "$ours/bin/vidudud/Velmora.ini" \
         "$reference/bin/vidudud/Velmora.ini"; do
  [ -e "$f" ] || { echo "missing $f" >&2; exit 1; }
done
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Both in our build's prefix: the same registry and fonts for each.
export WINEPREFIX="$ours/wineprefix"
echo "# ours $ours, reference $reference, $rounds rounds of $opens opens and $keys characters, load $(cut -d" " -f1-3 /proc/loadavg)"
for (( r = 0; r < rounds; ++r )); do
  order="ours reference"; (( r % 2 )) && order="reference ours"  # neither always goes first
  for side in $order; do
    dir=$ours; [ $side = reference ] && dir=$reference
    "$root/cmake/wine-run.sh" "$bench" "$(winpath "$dir/bin/Velmora2.dll")" --opens "$opens" --keys "$keys" \
      2>/dev/null | tail -1 >> "$tmp/$side.tsv"
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column_median() { cut -f"$2" "$tmp/$1.tsv" | median; }
printf '%-18s %10s %10s %8s %s\n' measure ours_ms ref_ms ratio goal
for c in 1 2 3; do
  name=(first_open open key); goal=("" 50 2)
  o=$(column_median ours $c); f=$(column_median reference $c)
  ratio=$(awk -v a="$o" -v b="$f" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
  met=""
  [ -n "${goal[$((c - 1))]}" ] && met=$(awk -v a="$o" -v g="${goal[$((c - 1))]}" 'BEGIN { print (a <= g) ? "met" : "missed (" g " ms)" }')
  printf '%-18s %10s %10s %8s %s\n' "${name[$((c - 1))]}" "$o" "$f" "$ratio" "$met"
done
