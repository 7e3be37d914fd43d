#!/usr/bin/env bash
# Builds Tapdeck and starts it under Wine from build/run, with the default settings files
# and a reference keyboard server on localhost:50020 for the default profile.
# On a display the program runs until its window is closed; without one it runs on a
# virtual display, saves a screenshot of the screen and exits.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh win >/dev/null
scripts/wine-prefix.sh

run=build/run
mkdir -p "$run"
cp build/win/bin/Tapdeck.exe "$run/"
[ -f build/win/bin/Linkwire.dll ] && cp build/win/bin/Linkwire.dll "$run/"
# Settings the user changed in earlier runs are kept.
for f in Tapdeck.ini Tapline.ini; do
  [ -f "$run/$f" ] || cp "resources/defaults/$f" "$run/"
done

. scripts/wine-env.sh
headless=0
if [ -z "${DISPLAY:-}" ]; then
  . scripts/xvfb.sh
  tapdeck_start_xvfb
  headless=1
fi
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ "$headless" = 1 ] && { wineserver -k 2>/dev/null; kill "$tapdeck_xvfb_pid" 2>/dev/null; }
  return 0
}
trap cleanup EXIT

if [ -f build/win/bin/keyserver.exe ]; then
  cp build/win/bin/keyserver.exe "$run/"
  (cd "$run" && wine keyserver.exe --host 127.0.0.1 --port 50020 --log keyserver.log --max-seconds 86400) &
  server_pid=$!
fi

cd "$run"
if [ "$headless" = 0 ]; then
  wine Tapdeck.exe
else
  wine Tapdeck.exe &
  sleep "${TAPDECK_SHOT_DELAY:-8}"
  import -window root screenshot.png
  echo "No display: Tapdeck ran on a virtual one; screenshot saved to $root/$run/screenshot.png"
fi
