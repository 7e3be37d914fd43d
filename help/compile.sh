#!/usr/bin/env bash
# Compiles the help into a .chm file. The sources are UTF-8 for editing; the help viewer
# reads a Japanese help file in Shift-JIS, so every page, the table of contents, the index
# and the project are converted to code page 932 and declare that charset. A character
# that code page 932 cannot hold stops the build.
#   compile.sh SOURCE_FOLDER WORK_FOLDER OUTPUT_FILE
set -euo pipefail
src=$1 work=$2 out=$3
rm -rf "$work"
mkdir -p "$work"
for file in "$src"/*.html "$src"/*.hhc "$src"/*.hhk "$src"/*.hhp; do
  sed 's/charset=UTF-8/charset=Shift_JIS/' "$file" | iconv -f UTF-8 -t CP932 >"$work/${file##*/}"
done
cp "$src"/*.css "$work/"
if ! (cd "$work" && chmcmd --no-html-scan PadloomHelp.hhp >chmcmd.log 2>&1); then
  cat "$work/chmcmd.log" >&2
  exit 1
fi
mv "$work/PadloomHelp.chm" "$out"
