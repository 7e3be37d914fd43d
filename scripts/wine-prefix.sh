#!/usr/bin/env bash
# Creates the project's Wine prefix once: maps the Japanese font names that the program
# asks for to the installed IPA fonts (the proportional faces to IPA PGothic, whose
# narrower kana let the labels fit about as they do in those faces), puts Wine's symbol
# font Marlett where Wine finds it, and runs every program in a virtual desktop. The
# desktop draws frames and captions without a window manager, and spares each window's
# destruction Wine's wait for a window manager that is not there.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
stamp="$WINEPREFIX/.tapdeck-setup-4"
[ -f "$stamp" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i >/dev/null 2>&1 || true
key='HKCU\Software\Wine\Fonts\Replacements'
for face in 'ＭＳ ゴシック' 'MS Gothic'; do
  wine reg add "$key" /v "$face" /t REG_SZ /d 'IPAGothic' /f >/dev/null 2>&1
done
for face in 'ＭＳ Ｐゴシック' 'MS UI Gothic' 'Meiryo UI' 'Meiryo' 'Meisyo UI'; do
  wine reg add "$key" /v "$face" /t REG_SZ /d 'IPAPGothic' /f >/dev/null 2>&1
done
# The caption buttons are Marlett glyphs; without the font they show as "0", "1", "r".
# Of its own fonts folder Wine loads only the files that its registry names, and Marlett
# is not among them; the prefix's Fonts folder it loads whole.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1280x900 /f >/dev/null 2>&1
# The settings reach the disk when the server ends. A server kept running on purpose
# (wineserver -p) holds them meanwhile and saves them when it ends: do not wait for it.
timeout 60 wineserver -w || true
touch "$stamp"
