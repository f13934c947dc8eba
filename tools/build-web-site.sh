#!/usr/bin/env bash
# Builds the public web site's flavour of the web client into build/web-site (or the folder
# given), only when that folder is not the build of the current inputs. It is never embedded:
# the executable carries web-dist, the desktop flavour.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
export VITE_ORVANE_DESKTOP=0
source tools/web-inputs.sh
out="$(realpath -m "${1:-build/web-site}")"
stamp="$out.sha256"

want_inputs=$(inputs_digest)
if [[ -f "$stamp" && -d "$out" ]] && [[ "$(cat "$stamp")" == "$want_inputs $(digest_of "$out")" ]]; then
  exit 0
fi

rm -f "$stamp"
npx vite build --outDir "$out" --emptyOutDir --logLevel warn
echo "$want_inputs $(digest_of "$out")" > "$stamp.tmp"
mv "$stamp.tmp" "$stamp"
