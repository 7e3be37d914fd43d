#!/usr/bin/env bash
# Makes the packages for Windows users in dist/, building what they need first:
#   Tapdeck-<version>-win64.zip   portable: unzip anywhere and start Tapdeck\Tapdeck.exe
#   Tapdeck-<version>-setup.exe   installs for the current user, without administrator rights
# The version is the program's own, from its version resource (resources/version.h).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh win >/dev/null
mkdir -p dist
for package in build/win/dist/Tapdeck-*; do
  cp "$package" dist/
  echo "dist/${package##*/}"
done
