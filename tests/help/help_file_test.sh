#!/usr/bin/env bash
# Reads the compiled help file back: its pages, table of contents and index can be
# listed, every page is Shift-JIS and says so, every link and entry leads to a page of the
# file, and every program text that the help quotes is one the programs really show.
#   help_file_test.sh HELP_FILE PROGRAM_FOLDER
set -uo pipefail
chm=$1 bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Byte-wise text handling: the pages are Shift-JIS.
export LC_ALL=C

listing=$(enum_chmLib "$chm") || { echo "FAIL: enum_chmLib cannot read $chm"; exit 1; }
extract_chmLib "$chm" "$work/chm" >/dev/null || { echo "FAIL: cannot extract $chm"; exit 1; }
stored=$(awk '$4 == "normal" && $5 == "file" { print substr($6, 2) }' <<<"$listing")
pages=$(grep '\.html$' <<<"$stored")
[ -n "$pages" ] || fail "no pages in $chm"
for needed in toc.hhc index.hhk index.html help.css; do
  grep -qx "$needed" <<<"$stored" || fail "$needed is not in the help file"
done
# chmcmd writes a binary index with each keyword's bytes taken as UTF-8, which garbles
# Shift-JIS keywords; the viewer must read the index from index.hhk instead.
grep -q 'WWKeywordLinks' <<<"$listing" && fail "the help file has a binary index"

# Entries of the table of contents and of the index lead to pages of the file.
for sitemap in toc.hhc index.hhk; do
  entries=$(grep -o '<param name="Local" value="[^"]*">' "$work/chm/$sitemap" | cut -d'"' -f4)
  [ -n "$entries" ] || fail "$sitemap has no entries"
  for target in $entries; do
    grep -qx "$target" <<<"$stored" || fail "$sitemap leads to $target, which is not in the file"
  done
  grep -q 'charset=Shift_JIS' "$work/chm/$sitemap" || fail "$sitemap does not say Shift_JIS"
  iconv -f CP932 -t UTF-8 "$work/chm/$sitemap" >/dev/null 2>&1 || fail "$sitemap is not Shift-JIS"
done
toc_pages=$(grep -o '<param name="Local" value="[^"]*">' "$work/chm/toc.hhc" | cut -d'"' -f4)

for page in $pages; do
  file=$work/chm/$page
  grep -q '<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">' "$file" ||
    fail "$page does not declare Shift_JIS"
  iconv -f CP932 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$page is not Shift-JIS"
  grep -q '<title>[^<]\+</title>' "$file" || fail "$page has no title"
  grep -qx "$page" <<<"$toc_pages" || fail "$page cannot be reached from the table of contents"
  for target in $(grep -o '\(href\|src\)="[^"#]*' "$file" | cut -d'"' -f2); do
    grep -qx "$target" <<<"$stored" || fail "$page links to $target, which is not in the file"
  done
done

# Texts the help quotes as the program's own are shown by a program that is shipped
# (Tapdeck.exe, tapline.exe and taphost.exe when built): their string literals are Shift-JIS like the pages.
programs=("$bin/Tapdeck.exe")
[ -f "$bin/tapline.exe" ] && programs+=("$bin/tapline.exe")
[ -f "$bin/taphost.exe" ] && programs+=("$bin/taphost.exe")
quoted=$(cat $(for page in $pages; do echo "$work/chm/$page"; done) |
  grep -o '<samp class="msg">[^<]*</samp>' | sed 's/<[^>]*>//g' | sort -u)
[ -n "$quoted" ] || fail "the help quotes no program text"
while IFS= read -r text; do
  [ -n "$text" ] || continue
  shown=0
  for program in "${programs[@]}"; do
    grep -q -a -F -- "$text" "$program" && shown=1
  done
  [ "$shown" = 1 ] || fail "the help quotes \"$(iconv -f CP932 -t UTF-8 <<<"$text")\", which no program shows"
done <<<"$quoted"

pages_count=$(wc -w <<<"$pages")
echo "help file: $pages_count pages, $(wc -l <<<"$quoted") quoted program texts, $failures failures"
[ "$failures" -eq 0 ]
