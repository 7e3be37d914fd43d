#!/usr/bin/env bash
# Shows Tapdeck at work and keeps the pictures: starts two reference keyboard servers (one
# that accepts keys and switches its locks as a computer would, one that refuses every
# key) and the program, then connects and clicks a short sequence of keys with the mouse.
# After each step it saves a screenshot and what the servers received to build/demo/,
# and finally one contact sheet of all steps, build/demo/contact-sheet.png.
# On a display the demo runs there; without one it runs on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh win >/dev/null
scripts/wine-prefix.sh

demo=$root/build/demo
run=$demo/run
rm -rf "$demo"
mkdir -p "$run"
bin=build/win/bin
cp "$bin/Tapdeck.exe" "$bin/Linkwire.dll" "$bin/PadloomHelp.chm" "$bin/keyserver.exe" \
  "$bin/demo_driver.exe" resources/defaults/Tapdeck.ini "$run/"

. scripts/wine-env.sh
headless=0
if [ -z "${DISPLAY:-}" ]; then
  . scripts/xvfb.sh
  tapdeck_start_xvfb
  headless=1
fi
pids=()
cleanup() {
  # Some of these have ended already.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ "$headless" = 1 ]; then
    wineserver -k 2>/dev/null || true
    kill "$tapdeck_xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
cd "$run"

# Two servers on free loopback ports; each records every request it receives.
for name in accepting refusing; do
  options=(--host 127.0.0.1 --port 0 --port-file "$name.port" --log "$name.log" --max-seconds 600)
  [ "$name" = accepting ] && options+=(--toggle-locks) || options+=(--refuse-keys)
  wine keyserver.exe "${options[@]}" >/dev/null 2>&1 &
  pids+=($!)
done
for name in accepting refusing; do
  for _ in $(seq 300); do [ -s "$name.port" ] && break; sleep 0.1; done
  [ -s "$name.port" ] || { echo "demo: the $name server did not start" >&2; exit 1; }
done
printf '[CommProp01]\r\nIpVersion=0\r\nHostName=localhost\r\nPortNumber=%s\r\nConnWaitTime=10\r\nCommWaitTime=10\r\nPermitId=\r\n[CommProp02]\r\nIpVersion=0\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nConnWaitTime=10\r\nCommWaitTime=10\r\nPermitId=\r\n' \
  "$(tr -d '\r\n' <accepting.port)" "$(tr -d '\r\n' <refusing.port)" >Tapline.ini

wine Tapdeck.exe >/dev/null 2>&1 &
tapdeck_pid=$!
pids+=("$tapdeck_pid")
driver() { wine demo_driver.exe "$@"; }
driver wait-window
# The program starts with the last profile chosen; the demo begins with the first.
driver select 1

# What the servers have received since the last step.
declare -A seen=([accepting]=0 [refusing]=0)
records_now() { cat accepting.log refusing.log | wc -l; }
wait_records() { # number of new records to wait for
  local want=$((seen[accepting] + seen[refusing] + $1))
  for _ in $(seq 200); do [ "$(records_now)" -ge "$want" ] && break; sleep 0.1; done
}
new_records() {
  local name lines
  for name in accepting refusing; do
    lines=$(tail -n +"$((seen[$name] + 1))" "$name.log" | tr -d '\r')
    [ -n "$lines" ] && sed "s/^/$name server: /" <<<"$lines"
    seen[$name]=$(wc -l <"$name.log")
  done
  return 0
}
if [ "$headless" = 1 ]; then
  window=root
else
  window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Default - Wine desktop".*/\1/p' | head -n 1)
fi

step=0
labels=()
shot() { # caption; saves the picture of the program's windows and the step's records
  step=$((step + 1))
  local name records
  name=$(printf '%02d' "$step")
  sleep 1  # the last reply's repaint
  import -window "$window" -crop "$(driver rect | tr -d '\r')" +repage "$demo/$name.png"
  new_records >"$demo/$name.records"
  records=$(cat "$demo/$name.records")
  rm "$demo/$name.records"
  { echo "$1"; echo "${records:-(the servers received nothing)}"; } >"$demo/$name.txt"
  labels+=(-label "$name. $1"$'\n'"${records:-(the servers received nothing)}" "$demo/$name.png")
  echo "step $name: $1"
}

shot "Started: localhost chosen, not connected; the keypad in its NumLock-off meanings"
driver click 1007
wait_records 3
shot "Connected to localhost (the button shows 入)"
driver click 1060
shot "Shift clicked: latched (yellow), nothing sent yet"
driver click 1061
wait_records 1
shot "Then A: Shift+A sent, a capital A"
driver click 1060 1032
wait_records 1
shot "Shift, then the 1 key: Shift+1 sent, an exclamation mark"
driver click 1029
wait_records 2
shot "NumLock: the server's NumLock goes on, the keypad shows digits"
driver click 1007
wait_records 1
driver select 2
driver click 1007
wait_records 3
shot "Disconnected, then connected to 127.0.0.1, a server that refuses keys"
driver click 1073
wait_records 1
shot "X refused: the status line says so in red"
driver syscommand 32
driver wait-dialog 遠隔キーボードクライアント共通設定 ||
  { echo "demo: the common settings dialog did not open" >&2; exit 1; }
shot "System menu, common settings: the settings dialog"
driver press 遠隔キーボードクライアント共通設定 2
driver click 1007
wait_records 1
driver select 1
driver click 1007
wait_records 3
driver syscommand 64
driver wait-dialog 文字列を送信 || { echo "demo: the send-text window did not open" >&2; exit 1; }
driver type 文字列を送信 1201 'ls -l'
shot "Back on localhost, system menu, send a text: the text typed in"
driver press 文字列を送信 1
wait_records 6
shot "Sent: a key-state request, then one key press per character"
driver press 文字列を送信 2
driver quit
wait "$tapdeck_pid"

montage -font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -pointsize 13 \
  "${labels[@]}" -tile 2x -geometry +10+10 -background white "$demo/contact-sheet.png"
echo "Demo pictures and server records in $demo; all steps in $demo/contact-sheet.png"
