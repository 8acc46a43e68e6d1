#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console under Wine from a program folder
# in the build folder (beside the stand-in engine), with the setup key created first.
# On the user's display when DISPLAY is set; otherwise on an Xvfb of its own, writing a
# picture of the screen into the build folder.
# usage: scripts/start.sh [BUILD_DIR] [-- console arguments]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
[ "${1:-}" = "--" ] && shift

bash "$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/i686-mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
bash "$src/scripts/wine-template.sh" "$build/wine/template"

prog=$build/program
mkdir -p "$prog"
cp "$build/QVServer.exe" "$prog/"
[ -f "$build/bin/QVManager.exe" ] && cp "$build/bin/QVManager.exe" "$prog/"

export WINEPREFIX=$build/wine/start WINEARCH=win32 WINEDEBUG=-all HOME=$build/wine/home
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
[ -d "$WINEPREFIX" ] || cp -a "$build/wine/template" "$WINEPREFIX"
mkdir -p "$HOME"

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  exec 3>"$build/wine/start.display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$build/wine/start.display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$build/wine/start.display")"
fi
trap '[ -n "$xvfb_pid" ] && { wineserver -k >/dev/null 2>&1; kill "$xvfb_pid" 2>/dev/null; }' EXIT

wineserver -p >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
wine regedit /S "$(winepath -w "$src/resources/Quorvane.reg" 2>/dev/null)" </dev/null >/dev/null 2>&1

if [ -z "$xvfb_pid" ]; then
  cd "$prog" && exec wine "$prog/QVServer.exe" "$@"
fi
( cd "$prog" && wine "$prog/QVServer.exe" "$@" </dev/null >"$build/console.out" 2>&1 & )
sleep 8
/usr/bin/import -display "$DISPLAY" -window root "$build/screenshot.png"
echo "The console ran on its own display; a picture of the screen is in $build/screenshot.png"
