#!/usr/bin/env bash
# Lint: ESLint (eslint.config.mjs) over the web client, tools, tests and benchmarks.
cd "$ORVANE_ROOT" || exit 1
python3 tools/gate.py lint "eslint finds no fault" "$ORVANE_SUITE_RESULTS/eslint.xml" -- \
  npx eslint --max-warnings=0 .
