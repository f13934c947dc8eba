#!/usr/bin/env bash
# Every export of a product module of the web client is imported by a product module, but
# those on tools/unused-exports-allowed.txt.
cd "$ORVANE_ROOT" || exit 1
python3 tools/gate.py unused-exports "every product export is imported" "$ORVANE_SUITE_RESULTS/unused-exports.xml" -- \
  node tools/check-exports.mjs
