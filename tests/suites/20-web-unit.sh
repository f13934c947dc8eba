#!/usr/bin/env bash
# Web client unit tests (Vitest). Arguments go to Vitest (test files, -t NAME).
cd "$ORVANE_ROOT" || exit 1
npx vitest run --reporter=default --reporter=junit --outputFile.junit="$ORVANE_SUITE_RESULTS/vitest.xml" "$@"
