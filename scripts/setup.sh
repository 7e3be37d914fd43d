#!/usr/bin/env bash
# Installs what building and testing need on Debian 12; quick when all is there.
set -euo pipefail

# fp-utils compiles the help (chmcmd), libchm-bin reads it back in its test, nsis makes
# the installer, x11-utils finds the Wine desktop for the demo's screenshots. taphost on
# Linux presses keys through XTest (libx11-dev, libxtst-dev) and asks logind for a
# shutdown over D-Bus (libsystemd-dev, found through pkg-config); its tests switch their
# display to the Japanese layout (x11-xkb-utils: setxkbmap).
packages=(cmake ninja-build clang libclang-rt-14-dev clang-format googletest pkg-config
  g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb xauth locales fonts-ipafont-gothic
  imagemagick x11-utils netcat-openbsd fp-utils libchm-bin nsis
  libx11-dev libxtst-dev libsystemd-dev x11-xkb-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  [ "$(id -u)" = 0 ] || { echo "setup: run as root to install: ${missing[*]}" >&2; exit 1; }
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes its ANSI code page from the locale: ja_JP.UTF-8 gives code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  [ "$(id -u)" = 0 ] || { echo "setup: run as root to generate the ja_JP.UTF-8 locale" >&2; exit 1; }
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
