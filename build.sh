#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine.
#   ./build.sh demo   build the DLL, type and send a text in its palette, render the gallery to out/gallery/
#   ./build.sh test   build everything (native and cross) and run every test
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=${JOBS:-$(nproc)}

packages=(cmake make g++ pkg-config googletest libbenchmark-dev libfreetype-dev libclang-rt-14-dev
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine xvfb xauth
          fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core imagemagick clang)

setup() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Wine draws the caption buttons with its symbol font, Marlett, which Debian ships in fonts-wine.
# That package's other faces would take the place of the faces the test prefix maps, so only
# Marlett is taken from it (into build/wine-fonts/, copied into each prefix by wine-prefix.sh).
# Without it the close box shows an "r"; nothing else depends on it, so a failed download only warns.
wine_symbol_font() {
  local dest="$root/build/wine-fonts/marlett.ttf"
  [ -f /usr/share/wine/fonts/marlett.ttf ] || [ -f "$dest" ] && return 0
  local tmp sudo=""
  tmp=$(mktemp -d)
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if (cd "$tmp" && { apt-get download fonts-wine >/dev/null 2>&1 ||
                     { $sudo apt-get update -qq && apt-get download fonts-wine >/dev/null 2>&1; }; } &&
      dpkg-deb -x fonts-wine_*.deb x && mkdir -p "$(dirname "$dest")" &&
      cp x/usr/share/wine/fonts/marlett.ttf "$dest"); then :; else
    echo "warning: no Marlett font for Wine (fonts-wine could not be downloaded): close boxes show an \"r\"" >&2
  fi
  rm -rf "$tmp"
}

build_native() {
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON >/dev/null
  cmake --build build/native -j"$jobs"
}

build_win() {
  cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMORA_BENCH=OFF >/dev/null
  cmake --build build/win -j"$jobs"
}

wine_prefix() {
  cmake/wine-prefix.sh "$root/build/win/wineprefix"
}

# The test run's prefixes (the second one is a 144-dpi screen's), made before the run so that no
# test makes one. Each is held by a server that lives for the whole run: a server left to end on
# its own ends whenever its prefix is idle for a moment, and a program that connects just then
# fails ("wineserver crashed").
test_prefixes=("$root/build/win/wineprefix" "$root/build/win/wineprefix-144")
start_wine_servers() {
  cmake/wine-prefix.sh "${test_prefixes[0]}"
  cmake/wine-prefix.sh "${test_prefixes[1]}" 144
  trap stop_wine_servers EXIT
  for p in "${test_prefixes[@]}"; do
    # A server still running (the build's own Wine steps leave one for a few seconds, an
    # interrupted run a persistent one) is let end first.
    if ! WINEPREFIX="$p" setsid wineserver -p </dev/null >/dev/null 2>&1; then
      WINEPREFIX="$p" timeout 30 wineserver -w || WINEPREFIX="$p" wineserver -k || true
      WINEPREFIX="$p" setsid wineserver -p </dev/null >/dev/null 2>&1
    fi
  done
}
stop_wine_servers() {
  for p in "${test_prefixes[@]}"; do WINEPREFIX="$p" wineserver -k 2>/dev/null || true; done
}

case "${1:-}" in
  demo)
    setup
    wine_symbol_font
    build_win
    wine_prefix
    mkdir -p out/gallery out/screens
    xvfb-run -a cmake/wine-run.sh build/win/bin/velmora_demo.exe out/gallery out/screens
    echo "Gallery written to out/gallery/, the palette to out/screens/demo-palette.png, the preset list to out/screens/demo-preset-list.png, the wizard to out/screens/demo-wizard-*.png"
    ;;
  test)
    setup
    wine_symbol_font
    build_native
    build_win
    start_wine_servers
    status=0
    (cd build/native && ctest -j"$jobs" --output-on-failure) || status=1
    (cd build/win && xvfb-run -a ctest -j"$jobs" --output-on-failure) || status=1
    if [ -x tools/fuzz.sh ]; then tools/fuzz.sh "${FUZZ_RUNS:-20000}" || status=1; fi
    exit $status
    ;;
  *)
    echo "usage: $0 demo|test" >&2
    exit 2
    ;;
esac
