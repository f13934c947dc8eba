#!/usr/bin/env bash
# Installs what the build and the tests need; does nothing when all is there already.
set -euo pipefail
cd "$(dirname "$0")/.."

wanted=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  # nodejs/npm may come from elsewhere on the machine; a working node is enough.
  if [[ "$pkg" == nodejs || "$pkg" == npm ]] && command -v node >/dev/null && command -v npm >/dev/null; then
    continue
  fi
  wanted+=("$pkg")
done < tools/apt-packages.txt

source tools/install-missing.sh
install_missing "${wanted[@]}"

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.orvane-lock-sha
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$want" ]]; then
  # onnxruntime-node (the name bench's native peer) ships its CPU binaries; its install step
  # would fetch GPU ones from outside.
  ONNXRUNTIME_NODE_INSTALL=skip npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi
