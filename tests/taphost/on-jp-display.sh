#!/usr/bin/env bash
# Runs a command on an X display of its own with the Japanese keyboard layout: an Xvfb
# that keeps its keymap when its clients come and go (-noreset), then setxkbmap jp. With
# --wine-prefix the command runs under a wineserver of its own in that prefix (made on
# the first run), so that Wine's windows are on this display and take its layout.
#   on-jp-display.sh [--wine-prefix DIR] COMMAND...
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
prefix=
if [ "${1:-}" = --wine-prefix ]; then
  prefix=$2
  shift 2
fi
. "$root/scripts/xvfb.sh"
tapdeck_start_xvfb -noreset || exit 1
stop() {
  [ -n "$prefix" ] && wineserver -k 2>/dev/null
  kill "$tapdeck_xvfb_pid" 2>/dev/null
  wait "$tapdeck_xvfb_pid" 2>/dev/null
}
trap stop EXIT
setxkbmap jp || { echo "on-jp-display: setxkbmap jp failed" >&2; exit 1; }
if ! setxkbmap -query | grep -q '^layout: *jp$'; then
  echo "on-jp-display: the layout is not jp:" >&2
  setxkbmap -query >&2
  exit 1
fi
if [ -n "$prefix" ]; then
  export WINEPREFIX=$prefix
  . "$root/scripts/wine-env.sh"
  "$root/scripts/wine-prefix.sh" || { echo "on-jp-display: cannot make the Wine prefix" >&2; exit 1; }
  wineserver -p
  # Wine's own background processes, detached from the test's output.
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi
"$@"
