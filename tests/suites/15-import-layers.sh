#!/usr/bin/env bash
# Import layers of the web client: the check on the tree, and the own tests of the import-layer
# and unused-export checks against planted faults and of the per-user install (node's test runner).
cd "$ORVANE_ROOT" || exit 1
node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$ORVANE_SUITE_RESULTS/import-layers.xml" tests/tools/
