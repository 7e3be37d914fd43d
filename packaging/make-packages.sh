#!/usr/bin/env bash
# Makes the two packages for Windows users from a built program (with the keyboard server
# taphost.exe and its commented Taphost.ini, which the build puts beside it):
#   Tapdeck-VERSION-win64.zip   portable: unzipped anywhere, Tapdeck\Tapdeck.exe runs
#   Tapdeck-VERSION-setup.exe   a per-user installer (Tapdeck.nsi)
#   make-packages.sh VERSION BIN_FOLDER OUTPUT_FOLDER WORK_FOLDER [TAPLINE_EXE]
set -euo pipefail
version=$1 bin=$2 out=$3 work=$4 tapline=${5:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
defaults=$here/../resources/defaults

rm -rf "$work"
mkdir -p "$work/Tapdeck" "$out"
# Packages of an earlier version are not this build's.
rm -f "$out"/Tapdeck-*-win64.zip "$out"/Tapdeck-*-setup.exe
# The read-me is written in UTF-8 here; Notepad on a Japanese Windows reads Shift-JIS.
iconv -f UTF-8 -t CP932 "$here/Readme.txt" | sed 's/$/\r/' >"$work/Readme.txt"

# The zip holds one folder, so that the default log folder "../log/" of the unzipped
# program stays inside what was unzipped.
cp "$bin/Tapdeck.exe" "$bin/Linkwire.dll" "$bin/PadloomHelp.chm" "$work/Readme.txt" \
  "$defaults/Tapdeck.ini" "$defaults/Tapline.ini" "$bin/taphost.exe" "$bin/Taphost.ini" \
  "$work/Tapdeck/"
[ -n "$tapline" ] && cp "$tapline" "$work/Tapdeck/"
zip=$out/Tapdeck-$version-win64.zip
(cd "$work" && cmake -E tar cf "$zip" --format=zip Tapdeck)

nsis_defines=(-DVERSION="$version" -DBIN="$bin" -DSTAGE="$work" -DDEFAULTS="$defaults"
  -DOUTFILE="$out/Tapdeck-$version-setup.exe")
[ -n "$tapline" ] && nsis_defines+=(-DTAPLINE="$tapline")
makensis -V2 -WX -INPUTCHARSET UTF8 "${nsis_defines[@]}" "$here/Tapdeck.nsi"
