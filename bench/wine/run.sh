#!/usr/bin/env bash
# Whole-logo benchmark: our Qx3DString_GetImage under Wine against ImageMagick and Cairo drawing
# the same text natively. Builds nothing of ours (Cairo's side, cairo_bench.cpp, is compiled here).
#
#   bench/wine/run.sh [build folder] [--runs N] [--kinds 2,17,21] [--texts abc,fw10,lines2]
#
# The build folder is a cross build (default build/bench-win) with the targets logo_bench,
# logo_bench_static and the data folder built. Ours: the median over N calls after one warm-up,
# timed by logo_bench (the DLL loaded like a host); the work per image comes from
# logo_bench_static. Theirs: `convert` drawing the text in the same font file and size, filled and
# stroked, into a transparent canvas of our layer size ((maxWidth + 500) squared), plus the shadow
# of the case (offset copy; blurred with our radius for the blurred shadow), one thread. Their time
# per image is measured inside one process, (time of 1 + K images - time of 1 image) / K, so that
# neither start-up nor the first font load counts; their whole-process time for one image is shown
# beside it. Ratio = ours / theirs per image; the goal is at most 0.5 for the plain kinds.
#
# Cairo (needs libcairo2-dev: `apt-get install libcairo2-dev`; without it its columns stay empty):
# an ARGB32 image of the layer's size, the same font file through FreeType, cairo_text_path of each
# line, filled (cairo_fill_ms) and filled then stroked with the edge kinds' default pen, 18 pixels,
# round joins (cairo_fs_ms); medians of CAIRO_RUNS (default 41) images in one process, each cleared
# first. over_cairo = ours / cairo_fs_ms for the edge kinds (goal: at most 2), ours /
# cairo_fill_ms for the others (Cairo draws no shadow).
# IM_THREADS (default 1) sets their thread limit, IM_EXTRA (default 10) K, IM_REPS (default 5) how
# often each is measured, IM_SAVE=<folder> writes their picture of every case there. Cases whose
# ImageMagick command is the same (the plain kinds share theirs) are measured once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

build="$root/build/bench-win"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$(cd "$1" && pwd); shift; fi
runs=7
bench_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --kinds|--texts) bench_args+=("$1" "$2"); shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
bin="$build/bin"
for f in logo_bench.exe logo_bench_static.exe Velmora2.dll vidudud/Velmora.ini; do
  [ -e "$bin/$f" ] || { echo "missing $bin/$f (build the cross targets logo_bench logo_bench_static first)" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 1; }

# The layer side: maxWidth from the data folder's settings file (UTF-16) plus the 500-pixel margin.
max_width=$(iconv -f UTF-16 -t UTF-8 "$bin/vidudud/Velmora.ini" | tr -d '\r' | sed -n 's/^maxWidth=//p' | head -1)
layer=$(( ${max_width:-1500} + 500 ))
# The default face "ＭＳ Ｐゴシック" is IPAPGothic in the Wine prefix (cmake/wine-prefix.sh).
font=$(fc-match -f '%{file}' IPAPGothic)
im_threads=${IM_THREADS:-1}
im_extra=${IM_EXTRA:-10}  # K: images added to the in-process measurement
im_reps=${IM_REPS:-5}     # measurements of each, the median taken

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cairo_runs=${CAIRO_RUNS:-41}
cairo=""
if pkg-config --exists cairo freetype2 2>/dev/null &&
   g++ -O2 -o "$tmp/cairo_bench" "$here/cairo_bench.cpp" $(pkg-config --cflags --libs cairo freetype2); then
  cairo="$tmp/cairo_bench"
else
  echo "# Cairo not measured: install libcairo2-dev" >&2
fi
echo "# build $build, layers ${layer}x${layer}, font $font, ImageMagick threads $im_threads, runs $runs, load $(cut -d" " -f1-3 /proc/loadavg)"
"$root/cmake/wine-run.sh" "$bin/logo_bench_static.exe" --runs 1 "${bench_args[@]}" | grep -v '^#' > "$tmp/work.tsv"
"$root/cmake/wine-run.sh" "$bin/logo_bench.exe" --runs "$runs" "${bench_args[@]}" | grep -v '^#' > "$tmp/time.tsv"

text_of() {
  case "$1" in
    abc) printf 'ABC' ;;
    fw10) printf 'ＡＢＣＤＥＦＧＨＩＪ' ;;
    lines2) printf 'AB\nCD' ;;
  esac
}

now_ms() { date +%s%N | awk '{ printf "%.3f", $1 / 1e6 }'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Appends one image of a case to args: canvas, shadow, filled and stroked text, discarded.
im_image() {  # size text shadow width height
  local s=$1 text=$2 shadow=$3 w=$4 h=$5
  local x=100 y=100  # the text's top left: every -annotate here is placed by gravity north-west
  # Our shadow: Size * 50 % at 135 degrees, i.e. 0.707 of that right and down.
  local d=$(( s * 50 / 100 * 707 / 1000 ))
  local r=$(( s * 25 / 500 )); [ $r -lt 2 ] && r=2
  local sigma; sigma=$(awk -v r=$r 'BEGIN { printf "%.2f", (r + 1) / 3 }')
  args+=( \( -size "${layer}x${layer}" xc:none -font "$font" -pointsize "$s" -gravity northwest )
  case $shadow in
    clear) args+=( -fill 'rgba(0,0,0,0.5)' -stroke none -annotate "+$(( x + d ))+$(( y + d ))" "$text" ) ;;
    blur)
      # The shadow is blurred in a window of the result's size, as ours is, then laid under the text.
      args+=( \( -size "${w}x${h}" xc:none -fill 'rgba(0,0,0,0.5)' -stroke none -gravity center
              -annotate +0+0 "$text" -blur "${r}x${sigma}" \) -gravity northwest
              -geometry "+$(( x + d - r ))+$(( y + d - r ))" -composite ) ;;
  esac
  args+=( -fill white -stroke gray50 -strokewidth 2 -gravity northwest -annotate "+$x+$y" "$text" \)
          -write null: +delete )
}

# Milliseconds of one convert process drawing count images of a case.
im_time() {  # count size text shadow width height
  local n=$1 i; shift
  args=( -limit thread "$im_threads" -size 1x1 xc:none )
  for (( i = 0; i < n; ++i )); do im_image "$@"; done
  local t0 t1
  t0=$(now_ms)
  convert "${args[@]}" null:
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }'
}

printf '%-4s %-13s %-6s %-6s %8s %9s %9s %6s %5s %10s %5s %7s %14s %11s %10s %s\n' \
  kind name text shadow ours_ms theirs_ms im_proc_ms ratio size result fits passes cairo_fill_ms cairo_fs_ms \
  over_cairo goal
fails=0
declare -A im_cache cairo_cache
while IFS=$'\t' read -r kind name text shadow ms ms_min w h _rest; do
  [ "$kind" = kind ] && continue
  work=$(awk -F'\t' -v k="$kind" -v t="$text" -v s="$shadow" '$1 == k && $3 == t && $4 == s { print $9, $10, $11 }' "$tmp/work.tsv")
  read -r size fits passes <<< "${work:-- - -}"
  if [ "$ms" = none ] || [ "$size" = - ]; then
    printf '%-4s %-13s %-6s %-6s %8s\n' "$kind" "$name" "$text" "$shadow" "no image"
    fails=$((fails + 1))
    continue
  fi
  str=$(text_of "$text")
  # The blurred shadow's window follows our result; the other cases' commands do not.
  key="$size-$text-$shadow"; [ "$shadow" = blur ] && key="$key-${w}x$h"
  if [ -n "${IM_SAVE:-}" ]; then  # their picture of the case, to look at
    mkdir -p "$IM_SAVE"
    args=(); im_image "$size" "$str" "$shadow" "$w" "$h"
    convert "${args[@]:0:${#args[@]}-3}" "$IM_SAVE/$kind-$text-$shadow.png"
  fi
  if [ -z "${im_cache[$key]:-}" ]; then
    one=(); many=()
    for (( i = 0; i < im_reps; ++i )); do
      one+=( "$(im_time 1 "$size" "$str" "$shadow" "$w" "$h")" )
      many+=( "$(im_time $(( 1 + im_extra )) "$size" "$str" "$shadow" "$w" "$h")" )
    done
    t1=$(printf '%s\n' "${one[@]}" | median)
    tn=$(printf '%s\n' "${many[@]}" | median)
    im_cache[$key]="$t1 $tn"
  fi
  read -r t1 tn <<< "${im_cache[$key]}"
  theirs=$(awk -v a="$t1" -v b="$tn" -v k="$im_extra" 'BEGIN { v = (b - a) / k; if (v < 0.1) v = 0.1; printf "%.1f", v }')
  ratio=$(awk -v o="$ms" -v t="$theirs" 'BEGIN { printf "%.2f", o / t }')
  cfill=- cfs=- over=-
  if [ -n "$cairo" ]; then
    ckey="$size-$text"
    if [ -z "${cairo_cache[$ckey]:-}" ]; then
      cairo_cache[$ckey]=$("$cairo" "$font" "$layer" "$size" 18 "$cairo_runs" "$(text_of "$text" | sed 's/$/\\n/' | tr -d '\n' | sed 's/\\n$//')")
    fi
    read -r cfill cfs <<< "${cairo_cache[$ckey]}"
    case $kind in
      4|9) over=$(awk -v o="$ms" -v t="$cfs" 'BEGIN { printf "%.2f", o / t }') ;;
      *) over=$(awk -v o="$ms" -v t="$cfill" 'BEGIN { printf "%.2f", o / t }') ;;
    esac
  fi
  goal=""
  case $kind in
    2|17|21) goal=$(awk -v r="$ratio" 'BEGIN { print (r <= 0.5) ? "met" : "MISSED" }') ;;
    4|9) [ "$over" != - ] && goal=$(awk -v r="$over" 'BEGIN { print (r <= 2) ? "met" : "MISSED" }') ;;
  esac
  printf '%-4s %-13s %-6s %-6s %8s %9s %9s %6s %5s %10s %5s %7s %14s %11s %10s %s\n' \
    "$kind" "$name" "$text" "$shadow" "$ms" "$theirs" "$t1" "$ratio" "$size" "${w}x${h}" "$fits" "$passes" \
    "$cfill" "$cfs" "$over" "$goal"
done < "$tmp/time.tsv"
exit $(( fails > 0 ))
