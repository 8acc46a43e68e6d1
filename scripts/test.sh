#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine.
# usage: scripts/test.sh [BUILD_DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}

bash "$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/i686-mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
bash "$src/scripts/wine-template.sh" "$build/wine/template"
rm -rf "$build/wine/runs"
cd "$build"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
