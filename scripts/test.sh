#!/usr/bin/env bash
# Builds both trees and runs every test: the native build (sanitizers, bounded fuzzing)
# and the Windows build (under Wine on a virtual X display, one wineserver for all).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh || exit 1
scripts/build.sh native win || exit 1
scripts/wine-prefix.sh || exit 1

passed=0 failed=0 skipped=0
run_ctest() { # ctest arguments; adds the run's counts to the totals
  local log line total nfail nskip
  log=$(mktemp)
  ctest "$@" --output-on-failure 2>&1 | tee "$log"
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    grep -q 'No tests were found' "$log" || failed=$((failed + 1))
    rm -f "$log"
    return
  fi
  # A test that said why it could not run here is listed as skipped, not passed.
  nskip=$(grep -cE '^\s+[0-9]+ - .* \(Skipped\)$' "$log")
  rm -f "$log"
  nfail=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - nfail - nskip))
  failed=$((failed + nfail))
  skipped=$((skipped + nskip))
}

run_ctest --test-dir build/native -j "$(nproc)"

. scripts/wine-env.sh
. scripts/xvfb.sh
tapdeck_start_xvfb || exit 1
wineserver -p
# Start Wine's own background processes now, detached from the test runner's pipes,
# so that a test's output pipe closes when the test ends.
wine cmd /c exit </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null; [ -n "${tapdeck_xvfb_pid:-}" ] && kill "$tapdeck_xvfb_pid" 2>/dev/null' EXIT
# A Wine process now and then hangs at exit after its tests have passed; such a test
# runs once more before it counts as failed.
run_ctest --test-dir build/win -LE gui -j "$(nproc)" --repeat until-pass:2
# Tests that drive windows with real input share one display and one focus: one at a time.
run_ctest --test-dir build/win -L gui --repeat until-pass:2

echo
echo "all tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
