#!/usr/bin/env bash
# The stand-in service's own checks (node's test runner). Arguments: test files.
cd "$ORVANE_ROOT" || exit 1
node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$ORVANE_SUITE_RESULTS/stand-in.xml" "${@:-tests/stand-in/}"
