#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh copy of the template prefix and on an Xvfb
# display of its own, so that test programs never share a registry, a wineserver or a screen.
# usage: run-wine.sh PROGRAM.exe [ARGS...]
# environment: QV_WINE_TEMPLATE (required), QV_RUN_ROOT (where prefixes go),
#              QV_LOGPIXELS (optional dots per inch for the run),
#              QV_SCREEN (optional screen of the display, e.g. 320x240x24)
set -uo pipefail
. "$(dirname "$0")/lib.sh"
: "${QV_WINE_TEMPLATE:?}"
root=${QV_RUN_ROOT:-$(dirname "$QV_WINE_TEMPLATE")/runs}
mkdir -p "$root"
run=$(mktemp -d "$root/run.XXXXXX")
cp -a "$QV_WINE_TEMPLATE" "$run/prefix"
wine_env "$run/prefix" "$run/home"

xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$run"
}
trap cleanup EXIT

if [ -z "${QV_KEEP_DISPLAY:-}" ]; then
  start_xvfb "$run"
fi

wineserver -p >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
if [ -n "${QV_LOGPIXELS:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$QV_LOGPIXELS" /f \
    </dev/null >/dev/null 2>&1
fi
# In the background, so that a time-out's TERM reaches the trap at once and the prefix's
# processes and the display go with it.
trap 'exit 143' TERM INT
wine "$@" &
wait $!
