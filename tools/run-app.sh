#!/usr/bin/env bash
# Starts the stand-in service and the application pointed at it. It runs the test build: only
# that build trusts the stand-in's per-run test CA (and only for loopback addresses). The
# stand-in keeps its device sessions in its folder (the user's alone) from one run to the next,
# so the application stays signed in; `make clean` forgets them.
set -euo pipefail
cd "$(dirname "$0")/.."

state_dir=build/stand-in
rm -f "$state_dir/state.json"
mkdir -p -m 700 "$state_dir"
node tools/stand-in-service/server.mjs --state-dir "$state_dir" --lifetime 86400 --keep-state &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  [[ -s "$state_dir/state.json" ]] && break
  kill -0 "$service" 2>/dev/null || { echo "run-app: the stand-in service did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s "$state_dir/state.json" ]] || { echo "run-app: the stand-in service did not start in time" >&2; exit 1; }

read -r base_url ca_path update_key < <(node -e '
  const s = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  console.log(s.baseUrl, require("path").resolve(s.caPath), s.updateKey);' "$state_dir/state.json")

ORVANE_SERVICE_BASE="$base_url" ORVANE_SITE_BASE="$base_url" ORVANE_DOWNLOAD_HOST="$base_url" \
  ORVANE_TEST_UPDATE_PUBKEY="$update_key" ORVANE_TEST_CA="$ca_path" \
  build/test/orvane "$@"
