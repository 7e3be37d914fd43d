# Sourced: tapdeck_start_xvfb [XVFB_OPTION...] starts a virtual X display of its own, sets
# DISPLAY and leaves the server's pid in tapdeck_xvfb_pid for the caller to stop. The
# server picks a free display number itself, so several runs on one machine never race
# for one.
tapdeck_start_xvfb() {
  local numfile n
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp "$@" 3>"$numfile" >/dev/null 2>&1 &
  tapdeck_xvfb_pid=$!
  for _ in $(seq 100); do
    n=$(head -n 1 "$numfile")
    if [ -n "$n" ]; then
      rm -f "$numfile"
      export DISPLAY=":$n"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$numfile"
  echo "xvfb: the virtual display did not start" >&2
  return 1
}
