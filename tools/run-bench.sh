#!/usr/bin/env bash
# Runs the benchmarks and prints their figures (nothing here passes or fails on a figure).
set -euo pipefail
cd "$(dirname "$0")/.."
timeout 600 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -noreset" \
  node bench/startup/run.mjs "$@"
timeout 300 node bench/kloak.bench.mjs
