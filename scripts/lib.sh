# Shared by the scripts that run Wine; sourced, not run.

# The environment of a Wine run: a 32-bit prefix, no installers, menus or debugger.
# usage: wine_env PREFIX HOME_DIR
wine_env() {
  export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} HOME="$2"
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  mkdir -p "$HOME"
}

# Starts an Xvfb on a free display, exports DISPLAY and sets xvfb_pid; its log and the
# display number go into DIR. The screen is QV_SCREEN (width x height x depth) when set.
# usage: start_xvfb DIR
start_xvfb() {
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 "${QV_SCREEN:-1024x768x24}" -nolisten tcp -noreset \
    >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$1/display")"
}
