#!/usr/bin/env bash
# Builds the public web site's flavour of the web client into build/web-site (or the folder
# given). It is never embedded: the executable carries web-dist, the desktop flavour.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/web-site}")"
VITE_ORVANE_DESKTOP=0 npx vite build --outDir "$out" --emptyOutDir --logLevel warn
