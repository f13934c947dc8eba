#!/usr/bin/env bash
# Types: tsc over the web client (and its build configuration) and over the node tools.
cd "$ORVANE_ROOT" || exit 1
rc=0
python3 tools/gate.py types "the web client type-checks" "$ORVANE_SUITE_RESULTS/web.xml" -- \
  npx tsc --noEmit -p tsconfig.json || rc=1
python3 tools/gate.py types "the tools type-check" "$ORVANE_SUITE_RESULTS/tools.xml" -- \
  npx tsc --noEmit -p tsconfig.tools.json || rc=1
exit $rc
