#!/usr/bin/env bash
# The packages as a Windows user meets them, under Wine:
# - the zip holds the program's files in one folder, and unzipped into a fresh folder the
#   program starts from there with nothing else;
# - a silent install puts the files, the shortcut and the uninstall entry in place for the
#   current user, and the installed program starts;
# - an install over an existing one renews the program and keeps the user's settings;
# - the silent uninstall removes the program and keeps the settings files and the log.
# The installer runs in a Wine prefix of its own in the build tree, never the project's.
#   packaging_test.sh ZIP SETUP BIN_FOLDER WORK_FOLDER
set -uo pipefail
zip=$1 setup=$2 bin=$3 work=$4
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/scripts/wine-env.sh"
probe=$bin/start_probe.exe
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check_file() { [ -f "$1" ] || fail "$2: ${1##*/} is missing"; }

program_files=(Tapdeck.exe Linkwire.dll PadloomHelp.chm Readme.txt taphost.exe)
[ -f "$bin/tapline.exe" ] && program_files+=(tapline.exe)
settings_files=(Tapdeck.ini Tapline.ini Taphost.ini)

# --- The zip -----------------------------------------------------------------------
listing=$(cmake -E tar tf "$zip" | sed 's:/$::' | sort)
expected=$(printf '%s\n' Tapdeck "${program_files[@]/#/Tapdeck/}" "${settings_files[@]/#/Tapdeck/}" |
  sort)
[ "$listing" = "$expected" ] || fail "the zip holds:"$'\n'"$listing"$'\n'"expected:"$'\n'"$expected"

rm -rf "$work"
unzipped="$work/展開先 fresh"
mkdir -p "$unzipped"
(cd "$unzipped" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
for f in Tapdeck.ini Tapline.ini; do
  cmp -s "$unzipped/Tapdeck/$f" "$root/resources/defaults/$f" || fail "the zip's $f is not the default"
done
# taphost's settings file is commented in Japanese: in Shift-JIS, for Notepad.
iconv -f CP932 -t UTF-8 "$unzipped/Tapdeck/Taphost.ini" | cmp -s - "$root/resources/defaults/Taphost.ini" ||
  fail "the zip's Taphost.ini is not the default in Shift-JIS"
readme=$unzipped/Tapdeck/Readme.txt
iconv -f CP932 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "the read-me is not Shift-JIS"
grep -q $'\r$' "$readme" || fail "the read-me lacks Windows line ends"
wine "$probe" "$(winepath -w "$unzipped/Tapdeck/Tapdeck.exe")" localhost ||
  fail "the unzipped program does not start"

# --- The installer, in a prefix of its own -------------------------------------------
export WINEPREFIX=$(dirname "$work")/install-prefix
"$root/scripts/wine-prefix.sh" || { echo "FAIL: cannot make the installer's prefix"; exit 1; }
unix_path() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" | sed 's:/$::'; }
programs=$(unix_path '%LOCALAPPDATA%')/Programs
installed=$programs/Tapdeck
start_menu="$(unix_path '%APPDATA%')/Microsoft/Windows/Start Menu/Programs"
shortcut=$start_menu/Tapdeck.lnk
server_shortcut=$start_menu/Taphost.lnk
# Wine names the Startup folder "StartUp".
logon_shortcut=$start_menu/$(cd "$start_menu" && ls -d [Ss]tart[Uu]p 2>/dev/null || echo Startup)/Taphost.lnk
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapdeck'
registry_value() { wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
  sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
# What an earlier run left.
rm -rf "$installed" "$programs/log" "$shortcut" "$server_shortcut" "$logon_shortcut"
wine reg delete "$uninstall_key" /f >/dev/null 2>&1
version=$(basename "$setup" | sed 's/^Tapdeck-\(.*\)-setup\.exe$/\1/')

wine "$setup" /S || fail "the silent install failed"
for f in "${program_files[@]}" "${settings_files[@]}" Uninstall.exe; do
  check_file "$installed/$f" "after the install"
done
for f in "${program_files[@]}"; do
  [ "$f" = Readme.txt ] || cmp -s "$installed/$f" "$bin/$f" || fail "the installed $f is not the built one"
done
check_file "$shortcut" "the Start-menu shortcut"
check_file "$server_shortcut" "taphost's Start-menu shortcut"
[ -e "$logon_shortcut" ] && fail "taphost starts at logon though nobody asked for it"
[ "$(registry_value DisplayVersion)" = "$version" ] || fail "the uninstall entry's version is not $version"
[ "$(registry_value QuietUninstallString)" = "\"$(winepath -w "$installed")\\Uninstall.exe\" /S" ] ||
  fail "the uninstall entry does not name the uninstaller: $(registry_value QuietUninstallString)"
wine "$probe" "$(winepath -w "$installed/Tapdeck.exe")" localhost ||
  fail "the installed program does not start"

# The user changes the settings and logs; an install over the old one keeps them.
printf '[CommProp02]\r\nHostName=changed-host\r\n' >>"$installed/Tapline.ini"
printf 'BeepFreq=440\r\n' >>"$installed/Tapdeck.ini"
printf 'PermitId=Changed1\r\n' >>"$installed/Taphost.ini"
cp "$installed/Tapline.ini" "$installed/Tapdeck.ini" "$installed/Taphost.ini" "$work/"
echo "not the program" >"$installed/PadloomHelp.chm"
mkdir -p "$programs/log" && echo "a record" >"$programs/log/20240105_09.log"
# This time taphost is to start at logon.
wine "$setup" /S /LOGONSTART || fail "the silent install over the old one failed"
check_file "$logon_shortcut" "taphost's shortcut in the Startup folder (/LOGONSTART)"
for f in "${settings_files[@]}"; do
  cmp -s "$installed/$f" "$work/$f" || fail "an install over the old one changed $f"
done
cmp -s "$installed/PadloomHelp.chm" "$bin/PadloomHelp.chm" || fail "an install over the old one kept an old file"
wine "$probe" "$(winepath -w "$installed/Tapdeck.exe")" changed-host ||
  fail "the program installed over the old one does not start with the kept settings"

# The uninstaller runs from a copy of itself, so the process that is started ends at once.
wine "$installed/Uninstall.exe" /S || fail "the silent uninstall failed to start"
for _ in $(seq 600); do
  [ -e "$installed/Uninstall.exe" ] || [ -e "$installed/Tapdeck.exe" ] || break
  sleep 0.1
done
for f in "${program_files[@]}" Uninstall.exe; do
  [ -e "$installed/$f" ] && fail "the uninstall left $f"
done
for f in "${settings_files[@]}"; do
  cmp -s "$installed/$f" "$work/$f" || fail "the uninstall did not keep $f"
done
check_file "$programs/log/20240105_09.log" "the log after the uninstall"
for f in "$shortcut" "$server_shortcut" "$logon_shortcut"; do
  [ -e "$f" ] && fail "the uninstall left the shortcut ${f##*/Programs/}"
done
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall left its entry"
wineserver -k 2>/dev/null

echo "packaging: $failures failures"
[ "$failures" -eq 0 ]
