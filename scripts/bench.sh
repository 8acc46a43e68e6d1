#!/usr/bin/env bash
# Start-up benchmark (run by hand, not a test): the console against a bare Win32 window of
# the same size and frame, started in turn over ROUNDS rounds in one Wine prefix on an Xvfb
# display of its own. Prints the median start-up times (CreateProcessW to a visible, fully
# painted main window) and peak working sets of both, their ratios, and the size of the
# console's release executable.
# usage: scripts/bench.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 60)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
rounds=${2:-60}

bash "$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/i686-mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target QVServer QVManager qv_bare qv_measure >/dev/null
bash "$src/scripts/wine-template.sh" "$build/wine/template"

echo "console: $build/QVServer.exe ($(stat -c %s "$build/QVServer.exe") bytes), $rounds rounds"
QV_WINE_TEMPLATE="$build/wine/template" QV_RUN_ROOT="$build/wine/bench" \
QV_PRODUCT="$build/QVServer.exe" \
  bash "$src/scripts/run-wine.sh" "$build/bin/qv_measure.exe" "$rounds" | tr -d '\r'
