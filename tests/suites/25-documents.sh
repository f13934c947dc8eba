#!/usr/bin/env bash
# Export writers against real readers (node's test runner): the writers are bundled first so
# the test runs on exactly the code the web client ships.
cd "$ORVANE_ROOT" || exit 1
bundle_dir=$(mktemp -d)
trap 'rm -rf "$bundle_dir"' EXIT
npx rolldown web/documents/writers.ts --format esm --platform node --file "$bundle_dir/writers.mjs" >/dev/null || exit 1
ORVANE_WRITERS_BUNDLE="$bundle_dir/writers.mjs" node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$ORVANE_SUITE_RESULTS/documents.xml" tests/documents/
