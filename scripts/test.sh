#!/usr/bin/env bash
# Builds both trees and runs every test: the native build (sanitizers, bounded fuzzing)
# and the Windows build (under Wine on a virtual X display, one wineserver for all).
# A test that fails counts as failed: nothing is run a second time. A GoogleTest program
# counts each of its tests (each case of a table); any other test counts as one.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh || exit 1
scripts/build.sh native win || exit 1
scripts/wine-prefix.sh || exit 1

results=$(mktemp -d)
cleanup() {
  if [ -n "${tapdeck_xvfb_pid:-}" ]; then
    wineserver -k 2>/dev/null
    kill "$tapdeck_xvfb_pid" 2>/dev/null
  fi
  rm -rf "$results"
}
trap cleanup EXIT
passed=0 failed=0 skipped=0
failures=() skips=()

# The counts of a GoogleTest program's report: its tests, failed tests and skipped tests.
report_counts() {
  local head
  head=$(grep -m 1 -o '<testsuites [^>]*>' "$1")
  sed -E 's/.* tests="([0-9]+)".*/\1/' <<<"$head"
  sed -E 's/.* failures="([0-9]+)".*/\1/' <<<"$head"
  grep -c 'result="skipped"' "$1"
}

run_ctest() { # reports into: the place for the programs' XML reports, as they see it; then ctest arguments
  local report_dir=$1 log name outcome xml tests nfail nskip
  shift
  log=$(mktemp)
  rm -f "$results"/*.xml
  GTEST_OUTPUT="xml:$report_dir" ctest "$@" --output-on-failure 2>&1 | tee "$log"
  grep -q 'No tests were found' "$log" && { rm -f "$log"; return; }
  # One line per test: "  3/40 Test  #3: name .......   Passed    1.23 sec", or "***Failed",
  # "***Timeout", "***Skipped", "***Exception: ..." in place of Passed.
  while read -r name outcome; do
    xml="$results/$name.xml"
    if [ -f "$xml" ]; then
      { read -r tests; read -r nfail; read -r nskip; } < <(report_counts "$xml")
      passed=$((passed + tests - nfail - nskip))
      failed=$((failed + nfail))
      skipped=$((skipped + nskip))
      while read -r skip; do skips+=("$name: $skip"); done < <(
        grep -o '<testcase name="[^"]*" [^>]*result="skipped"[^>]*classname="[^"]*"' "$xml" |
          sed -E 's/<testcase name="([^"]*)".*classname="([^"]*)"/\2.\1/')
      # A program that ended badly after its tests (a crash, a leak, a time-out) fails too;
      # one whose tests all said why they could not run here is skipped.
      if [ "$outcome" != Passed ] && [ "$outcome" != Skipped ] && [ "$nfail" -eq 0 ]; then
        failed=$((failed + 1))
        failures+=("$name ($outcome)")
      elif [ "$nfail" -gt 0 ]; then
        failures+=("$name ($nfail)")
      fi
    else
      case $outcome in
      Passed) passed=$((passed + 1)) ;;
      Skipped) skipped=$((skipped + 1)) skips+=("$name") ;;
      *) failed=$((failed + 1)) failures+=("$name ($outcome)") ;;
      esac
    fi
  done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) \.+ *(\*\*\*)?([A-Za-z]+).*/\1 \3/p' "$log")
  if ! grep -qE 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log"; then
    failed=$((failed + 1)) failures+=("ctest $*: no summary")
  fi
  rm -f "$log"
}

run_ctest "$results/" --test-dir build/native -j "$(nproc)"

. scripts/wine-env.sh
. scripts/xvfb.sh
tapdeck_start_xvfb || exit 1
wineserver -p
# Start Wine's own background processes now, detached from the test runner's pipes,
# so that a test's output pipe closes when the test ends.
wine cmd /c exit </dev/null >/dev/null 2>&1
# The desktop process (explorer.exe) comes and goes with the programs that use the
# desktop, and takes along the standard error of the program that starts it. Started by
# a test, it held that test's output pipe, and so the test in ctest's eyes, for as long as
# other programs kept the desktop in use: now and then past the test's time limit. A
# program that waits for this script's input keeps one desktop process, started here,
# for the whole run.
desktop_user=$(mktemp -u)
mkfifo "$desktop_user"
wine cmd <"$desktop_user" >/dev/null 2>&1 &
exec 3>"$desktop_user"
rm -f "$desktop_user"
wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
for _ in $(seq 300); do
  xwininfo -root -tree | grep -q '"Default - Wine desktop"' && break
  sleep 0.1
done
win_results="$(winepath -w "$results" 2>/dev/null)\\"
run_ctest "$win_results" --test-dir build/win -LE gui -j "$(nproc)"
# Tests that drive windows with real input share one display and one focus: one at a time.
run_ctest "$win_results" --test-dir build/win -L gui

echo
for skip in "${skips[@]}"; do echo "skipped: $skip"; done
for failure in "${failures[@]}"; do echo "failed: $failure"; done
echo "all tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
