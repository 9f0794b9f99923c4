#!/usr/bin/env bash
# The kinds' times over the simple kind's, for this tree and for an older revision side by side.
#
#   bench/wine/against.sh [REV] [--pairs P] [--runs N] [--texts abc,fw10,lines2] [--gallery]
#
# REV (default 88712a6) is checked out into a git worktree under build/against/REV/src. Both trees
# are cross-built in Release without the checks (build/against/REV/win and build/bench-win), then
# `logo_bench --ratios 1 --runs N` runs P times for each, old and new taking turns (the order
# flipping every pair), so that a busy stretch of the shared machine weighs on both alike. Printed:
# each build's table (per kind and text, the median over the P runs of the run's median time and
# of its median ratio over the simple kind), then the simple kind's time new over old, the median
# over pairs of the two neighbouring runs' ratio.
# --gallery also renders the demo gallery with both builds (under xvfb-run) and compares them with
# bench/gallery_diff.py --limit 2 (the filler's rounding rule: alpha within 1, colours within 2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rev=88712a6
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then rev=$1; shift; fi
pairs=5
runs=9
texts=abc,fw10,lines2
gallery=0
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) pairs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --texts) texts=$2; shift 2 ;;
    --gallery) gallery=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
jobs=${JOBS:-6}

old_src="$root/build/against/$rev/src"
old_build="$root/build/against/$rev/win"
new_build="$root/build/bench-win"
if [ ! -d "$old_src" ]; then
  mkdir -p "$(dirname "$old_src")"
  git -C "$root" worktree add --detach "$old_src" "$rev" >/dev/null
fi

build() {  # source folder, build folder
  local targets=(logo_bench)
  [ $gallery = 1 ] && targets+=(velmora_demo)
  cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DVELMORA_CHECKED=OFF >/dev/null
  cmake --build "$2" -j"$jobs" --target "${targets[@]}" >"$2/against-build.log" 2>&1 ||
    { tail -30 "$2/against-build.log" >&2; exit 1; }
}
build "$old_src" "$old_build"
build "$root" "$new_build"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "# old $rev ($old_build), new $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo +) ($new_build)"
echo "# $pairs pairs of runs of logo_bench --ratios 1 --runs $runs, load $(cut -d' ' -f1-3 /proc/loadavg)"
run() {  # label, build folder, pair
  "$root/cmake/wine-run.sh" "$2/bin/logo_bench.exe" --ratios 1 --runs "$runs" --texts "$texts" |
    grep -v '^#' | grep -v '^kind' | sed "s/^/$1\t$3\t/" >> "$tmp/all.tsv"
}
for (( p = 0; p < pairs; ++p )); do
  if (( p % 2 == 0 )); then run old "$old_build" $p; run new "$new_build" $p
  else run new "$new_build" $p; run old "$old_build" $p; fi
done

python3 - "$tmp/all.tsv" <<'EOF'
import statistics, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
# build, pair, kind, name, text, ms, ms_min, over_simple
data = {}
order = []
for b, p, kind, name, text, ms, _, over in rows:
    key = (name, text)
    if key not in order:
        order.append(key)
    if ms == "none":
        continue
    data.setdefault((b, key), []).append((int(p), float(ms), float(over)))
texts = []
for _, t in order:
    if t not in texts:
        texts.append(t)
names = []
for n, _ in order:
    if n not in names:
        names.append(n)
for b in ("old", "new"):
    print(f"\n{b}: median time (ms) and time over the simple kind's")
    print(f"{'kind':14}" + "".join(f"{t + ' ms':>10}{t + ' x':>9}" for t in texts))
    for n in names:
        line = f"{n:14}"
        for t in texts:
            v = data.get((b, (n, t)))
            if not v:
                line += f"{'none':>10}{'-':>9}"
                continue
            line += f"{statistics.median(x[1] for x in v):10.2f}{statistics.median(x[2] for x in v):9.2f}"
        print(line)
print("\nsimple kind, new over old (median over pairs of neighbouring runs)")
for t in texts:
    old = {p: ms for p, ms, _ in data.get(("old", ("simple", t)), [])}
    new = {p: ms for p, ms, _ in data.get(("new", ("simple", t)), [])}
    r = [new[p] / old[p] for p in old if p in new and old[p] > 0]
    print(f"  {t:8} {statistics.median(r):.2f}" if r else f"  {t:8} -")
EOF

if [ $gallery = 1 ]; then
  for side in old new; do
    b=$old_build; [ $side = new ] && b=$new_build
    rm -rf "$tmp/$side" && mkdir -p "$tmp/$side" "$tmp/$side-screens"
    xvfb-run -a "$root/cmake/wine-run.sh" "$b/bin/velmora_demo.exe" "$tmp/$side" "$tmp/$side-screens" >/dev/null
  done
  echo
  python3 "$root/bench/gallery_diff.py" --limit 2 "$tmp/old" "$tmp/new"
fi
