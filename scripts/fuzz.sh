#!/usr/bin/env bash
# Runs every libFuzzer target in turn for MINUTES minutes each (default 12), each from a
# corpus kept between runs in build/fuzz-corpus/<target> (seeded from tests/*/corpus/
# <target>), and reports each one's executions. The targets are built optimised, with the
# sanitizers, in build/fuzz. Not part of the tests: CTest runs each target briefly.
#   scripts/fuzz.sh [MINUTES]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
minutes=${1:-12}
[[ $minutes =~ ^[0-9]+$ ]] && ((minutes > 0)) || { echo "usage: scripts/fuzz.sh [MINUTES]" >&2; exit 2; }
scripts/setup.sh || exit 1

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null || exit 1
# The fuzz targets are the tests labelled fuzz.
mapfile -t targets < <(ctest --test-dir build/fuzz -N -L fuzz | sed -nE 's/^ *Test +#[0-9]+: +//p')
((${#targets[@]})) || { echo "fuzz: no fuzz targets (clang with the sanitizers needed)" >&2; exit 1; }
cmake --build build/fuzz --target "${targets[@]}" || exit 1

mkdir -p build/fuzz-artifacts
results=() crashed=0
for target in "${targets[@]}"; do
  corpus=build/fuzz-corpus/$target
  mkdir -p "$corpus"
  seeds=()
  for folder in tests/*/corpus/"$target"; do [ -d "$folder" ] && seeds+=("$folder"); done
  echo "fuzz: $target for $minutes minute(s)"
  log=build/fuzz-artifacts/$target.log
  ASAN_OPTIONS=detect_leaks=1 build/fuzz/bin/"$target" -max_total_time=$((minutes * 60)) \
    -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build/fuzz-artifacts/ \
    "$corpus" "${seeds[@]}" >"$log" 2>&1
  status=$?
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log")
  rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log")
  if ((status != 0)); then
    crashed=1
    results+=("$(printf '%-24s FAILED (exit %d), see %s' "$target" "$status" "$log")")
  else
    results+=("$(printf '%-24s %12s executions %8s per second %6s files in the corpus' \
      "$target" "${runs:-?}" "${rate:-?}" "$(ls "$corpus" | wc -l)")")
  fi
done

echo
printf '%s\n' "${results[@]}"
exit "$crashed"
