#!/usr/bin/env bash
# Writes the engine's word lists (web/kloak/dictionary_data.ts) and their NOTICE. Run by
# `make dictionaries`; the output is committed, so CI never runs this. Installs the Debian word
# lists the generator reads (they are not build dependencies).
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(wamerican wbritish wngerman wdutch wfrench wspanish witalian wportuguese wswedish wdanish wnorwegian wpolish)
missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi
node tools/dictionaries/generate.mjs
