#!/usr/bin/env bash
# Creates the project's Wine prefix once and maps the Japanese font names that the
# program asks for to the installed IPA Gothic font.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
stamp="$WINEPREFIX/.tapdeck-ready"
[ -f "$stamp" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i >/dev/null 2>&1 || true
key='HKCU\Software\Wine\Fonts\Replacements'
for face in 'ＭＳ ゴシック' 'MS Gothic' 'ＭＳ Ｐゴシック' 'MS UI Gothic' 'Meiryo UI' 'Meiryo' 'Meisyo UI'; do
  wine reg add "$key" /v "$face" /t REG_SZ /d 'IPAGothic' /f >/dev/null 2>&1
done
wineserver -w
touch "$stamp"
