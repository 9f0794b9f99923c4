#!/usr/bin/env bash
# Instructions and (simulated) mispredicted branches per fill, ours and FreeType's gray
# rasterizer, counted by callgrind in one run per case. Steady on a shared machine, unlike times.
#   bench/native/filler_instructions.sh [build/bench/bench/native/bench_polygon_filler] [calls]
set -euo pipefail
bench=${1:-build/bench/bench/native/bench_polygon_filler}
calls=${2:-20}
cases="latin_a/50 latin_a/300 latin_a/1000 kana_a/50 kana_a/300 kana_a/1000 kanji_utsu/50 kanji_utsu/300 kanji_utsu/1000"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-16s %11s %11s %7s %9s %9s\n' case "ours Ir" "FT Ir" ratio "ours Bcm" "FT Bcm"
count() {  # case, our function, their function, fills per call
  valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file="$out/cg" \
    --toggle-collect="*$2*" --toggle-collect="*$3*" "$bench" --calls "$calls" --case "$1" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --show=Ir,Bcm "$out/cg" 2>/dev/null |
    awk -v c="$1" -v o="$2(" -v t="$3(" -v n="$calls" -v k="$4" '
      function num(s) { gsub(",", "", s); return s + 0 }
      index($0, o) && !oi { oi = num($1); ob = num($3) }
      index($0, t) && !ti { ti = num($1); tb = num($3) }
      END { printf "%-16s %11.0f %11.0f %7.3f %9.0f %9.0f\n", c, oi / n / k, ti / n / k, oi / ti, ob / n / k, tb / n / k }'
}
for c in $cases; do count "$c" CountOurs CountFreeType 1; done
count quads10k CountQuadsOurs CountQuadsFreeType 10000
