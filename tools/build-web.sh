#!/usr/bin/env bash
# Builds the web client into web-dist/ only when it is not the build of the current inputs.
# Inputs and output are compared by content, never by time: a checkout that rewrites equal
# files costs nothing, and a web-dist changed or cut by hand is built again.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
# web-dist is what the executable embeds: always the desktop flavour. The public web site's
# flavour is built elsewhere (tools/build-web-site.sh).
export VITE_ORVANE_DESKTOP=1

stamp=build/web-dist.sha256
source tools/web-inputs.sh

want_inputs=$(inputs_digest)
if [[ -f "$stamp" && -d web-dist ]] && [[ "$(cat "$stamp")" == "$want_inputs $(digest_of web-dist)" ]]; then
  exit 0
fi

rm -f "$stamp"
npm run --silent build
mkdir -p "$(dirname "$stamp")"
echo "$want_inputs $(digest_of web-dist)" > "$stamp.tmp"
mv "$stamp.tmp" "$stamp"
