#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console under Wine from a program folder
# in the build folder (beside the stand-in engine), with the setup key created first.
# On the user's display when DISPLAY is set; otherwise on an Xvfb of its own, writing a
# picture of the screen into the build folder.
# usage: scripts/start.sh [BUILD_DIR] [-- console arguments]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
. "$src/scripts/lib.sh"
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

wine_env "$build/wine/start" "$build/wine/home"
[ -d "$WINEPREFIX" ] || cp -a "$build/wine/template" "$WINEPREFIX"

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  mkdir -p "$build/wine/start-display"
  start_xvfb "$build/wine/start-display"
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
