#!/usr/bin/env bash
# Pictures of the main window, the About box and the setup dialog (as loaded and with its
# Verify pair shown), taken under Xvfb at 96 and at 120 dots
# per inch. usage: scripts/screenshots.sh [BUILD_DIR]   (default: build, configured)
# Writes BUILD_DIR/screenshots/{main,about,setup,setup-verify}-{96,120}dpi.png and says where.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
. "$src/scripts/lib.sh"
build=$(cd "${1:-$src/build}" && pwd)
cmake --build "$build" --target qv_shots >/dev/null
bash "$src/scripts/wine-template.sh" "$build/wine/template"
out="$build/screenshots"
mkdir -p "$out"

export QV_WINE_TEMPLATE="$build/wine/template" QV_RUN_ROOT="$build/wine/runs" QV_KEEP_DISPLAY=1
for dpi in 96 120; do
  work=$(mktemp -d "$build/wine/shots.XXXXXX")
  start_xvfb "$work"
  QV_LOGPIXELS=$dpi "$src/scripts/run-wine.sh" "$build/bin/qv_shots.exe" \
    "Z:$(echo "$work" | tr / '\\')" >"$work/run.log" 2>&1 &
  run=$!
  for shot in main about setup setup-verify; do
    for _ in $(seq 600); do [ -s "$work/$shot.ready" ] && break; sleep 0.1; done
    if [ ! -s "$work/$shot.ready" ]; then
      echo "no $shot window at $dpi dpi" >&2
      break
    fi
    read -r x y w h <"$work/$shot.ready"
    /usr/bin/import -window root "$work/root.png"
    /usr/bin/convert "$work/root.png" -crop "${w}x${h}+${x}+${y}" +repage "$out/$shot-${dpi}dpi.png"
    touch "$work/$shot.done"
  done
  wait "$run" || true
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
done
ls "$out"/*.png | sed 's/^/screenshot: /'
