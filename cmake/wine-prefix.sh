#!/bin/sh
# Makes a Wine prefix for the tests: no debugger, no Mono or Gecko, Japanese font replacements.
# A second argument sets the screen's DPI (LogPixels), for a prefix of a high-DPI screen.
# What Wine printed goes to <prefix>.log, shown when a step fails.
set -e
prefix=$1
dpi=${2:-}
lock="$prefix.lock"
log="$prefix.log"
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  [ -f "$prefix/.velmora-ready" ] && exit 0
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  : >"$log"
  trap 'status=$?; [ $status = 0 ] || { echo "wine-prefix.sh: making $prefix failed ($status):" >&2; cat "$log" >&2; }' EXIT
  wineboot -i >>"$log" 2>&1
  # Marlett, for the caption buttons, when the build fetched it (build.sh).
  marlett="$(dirname "$0")/../build/wine-fonts/marlett.ttf"
  [ -f "$marlett" ] && cp "$marlett" "$prefix/drive_c/windows/Fonts/"
  reg() { echo "reg add $*" >>"$log"; wine reg add "$@" /f >>"$log" 2>&1; }
  k='HKCU\Software\Wine\Fonts\Replacements'
  reg "$k" /v "ＭＳ Ｐゴシック" /t REG_SZ /d IPAPGothic
  reg "$k" /v "ＭＳ ゴシック" /t REG_SZ /d IPAGothic
  reg "$k" /v "ＭＳ Ｐ明朝" /t REG_SZ /d IPAPMincho
  reg "$k" /v "ＭＳ 明朝" /t REG_SZ /d IPAMincho
  reg "$k" /v "MS PGothic" /t REG_SZ /d IPAPGothic
  reg "$k" /v "MS Gothic" /t REG_SZ /d IPAGothic
  reg "$k" /v "メイリオ" /t REG_SZ /d IPAPGothic
  # The dialogs speak Japanese: their font needs its glyphs, as on a Japanese system.
  reg "$k" /v "MS Shell Dlg" /t REG_SZ /d IPAPGothic
  reg "$k" /v "Tahoma" /t REG_SZ /d "DejaVu Sans"
  # Captions in Japanese too: the caption font (bold, any face) falls to DejaVu Sans, which has
  # no Japanese glyphs; link it to a face that has them, as a Japanese system links its faces.
  link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  reg "$link" /v "DejaVu Sans" /t REG_MULTI_SZ /d "ipagp.ttf,IPAPGothic"
  reg "$link" /v "DejaVu Sans Bold" /t REG_MULTI_SZ /d "ipagp.ttf,IPAPGothic"
  # No window manager runs under Xvfb: windows the X11 driver leaves to one wait about 2 s for it
  # at every hide. Unmanaged windows are placed and activated by Wine itself.
  reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
  if [ -n "$dpi" ]; then
    reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
  fi
  # A crash must end the process with a failure, never in a debugger dialog.
  reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0
  wineserver -w
  touch "$prefix/.velmora-ready"
) 9>"$lock"
