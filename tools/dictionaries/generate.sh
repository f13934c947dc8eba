#!/usr/bin/env bash
# Writes the engine's word lists (web/kloak/dictionary_data.ts) and their NOTICE. Run by
# `make dictionaries`; the output is committed, so CI never runs this. Installs the Debian word
# lists the generator reads (they are not build dependencies).
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(wamerican wbritish wngerman wdutch wfrench wspanish witalian wportuguese wswedish wdanish wnorwegian wpolish wordnet-base)
source tools/install-missing.sh
install_missing "${packages[@]}"
node tools/dictionaries/generate.mjs
