#!/bin/sh
# Runs a Windows program under Wine, headless, in the given prefix:
#   run-with-wine.sh PREFIX PROGRAM [ARGUMENT...]
# The first call creates the prefix. A wineserver started here, with its output detached, serves
# the later calls: one started by a test would hold the test's output open, and CTest would
# wait for it to exit.
set -eu
export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
shift
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init </dev/null >/dev/null 2>&1 9>&-
  fi
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    # A new server: start Wine's own services now, detached as well.
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
