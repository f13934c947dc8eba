#!/usr/bin/env bash
# Runs every suite in tests/suites/ (in name order). Each suite writes JUnit XML into
# $ORVANE_RESULTS; the counts of all of them are summed into the closing line.
set -uo pipefail
cd "$(dirname "$0")/.."
export ORVANE_ROOT=$PWD
export ORVANE_RESULTS=$PWD/build/test-results
rm -rf "$ORVANE_RESULTS"; mkdir -p "$ORVANE_RESULTS"

for suite in tests/suites/*.sh; do
  name=$(basename "$suite" .sh)
  echo "=== suite $name"
  mkdir -p "$ORVANE_RESULTS/$name"
  ORVANE_SUITE_RESULTS="$ORVANE_RESULTS/$name" bash "$suite"
  rc=$?
  if ! compgen -G "$ORVANE_RESULTS/$name/*.xml" >/dev/null; then
    # A suite that reported nothing counts as one failure, never as a silent pass.
    echo "suite $name wrote no results (exit $rc)"
    printf '<testsuites><testsuite name="%s"><testcase name="suite ran"><failure message="no results, exit %s"/></testcase></testsuite></testsuites>\n' "$name" "$rc" > "$ORVANE_RESULTS/$name/missing.xml"
  fi
done

python3 tools/sum-junit.py "$ORVANE_RESULTS"
