# Sourced: tapdeck_start_xvfb starts a virtual X display of its own, sets DISPLAY and
# leaves the server's pid in tapdeck_xvfb_pid for the caller to stop.
tapdeck_start_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  tapdeck_xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  echo "xvfb: display :$n did not start" >&2
  return 1
}
