#!/usr/bin/env bash
# Export writers against real readers (node's test runner): the writers are bundled first so
# the test runs on exactly the code the web client ships. Arguments: test files.
cd "$ORVANE_ROOT" || exit 1
bundle_dir=$(mktemp -d)
trap 'rm -rf "$bundle_dir"' EXIT
export ORVANE_WRITERS_BUNDLE="$bundle_dir/writers.mjs"
npx rolldown -c tests/documents/writers.bundle.config.mjs >/dev/null || exit 1
node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$ORVANE_SUITE_RESULTS/documents.xml" "${@:-tests/documents/}"
