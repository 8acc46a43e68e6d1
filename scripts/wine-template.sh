#!/usr/bin/env bash
# Prepares the Wine prefix that every test run copies: 32-bit, no installers, no window
# manager stalls, no crash dialog. Does nothing when an up-to-date one is there.
# usage: wine-template.sh DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
dir=$1
stamp="$dir/.qv-template"
want="$(wine --version) v3"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi

rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
wine_env "$dir" "$(dirname "$dir")/home"
unset DISPLAY
wineboot -i </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# Wine looks for its own fonts (Marlett for the caption buttons, MS Sans Serif) where
# Debian does not put them; the Windows font folder is always searched.
cp /usr/share/wine/fonts/* "$dir/drive_c/windows/Fonts/"
wineserver -w
echo "$want" >"$stamp"
