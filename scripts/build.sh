#!/usr/bin/env bash
# Configures and builds the named trees: "native" (clang, ASan/UBSan, fuzzers) and/or
# "win" (mingw-w64, the shipped program and library). Trees go to build/<name>.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
for tree in "$@"; do
  case $tree in
  native)
    cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-O1 >/dev/null
    ;;
  win)
    cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
    ;;
  *) echo "build: unknown tree $tree" >&2; exit 2 ;;
  esac
  cmake --build "build/$tree"
done
