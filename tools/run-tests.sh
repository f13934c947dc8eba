#!/usr/bin/env bash
# Runs every suite in tests/suites/: the end-to-end suite first and alone, then the others,
# which are independent (each has its own buses, display and profiles), up to
# ORVANE_SUITE_JOBS of them (2 by default) at once. Each suite's output is kept whole and printed when it
# ends. Each suite writes JUnit XML into $ORVANE_RESULTS; the counts of all of them are summed
# into the closing line.
set -uo pipefail
cd "$(dirname "$0")/.."
export ORVANE_ROOT=$PWD
export ORVANE_RESULTS=$PWD/build/test-results
rm -rf "$ORVANE_RESULTS"; mkdir -p "$ORVANE_RESULTS"
jobs_wanted=${ORVANE_SUITE_JOBS:-2}

run_suite() {
  local suite=$1 name
  name=$(basename "$suite" .sh)
  mkdir -p "$ORVANE_RESULTS/$name"
  {
    echo "=== suite $name"
    local started=$SECONDS
    ORVANE_SUITE_RESULTS="$ORVANE_RESULTS/$name" bash "$suite"
    local rc=$?
    if ! compgen -G "$ORVANE_RESULTS/$name/*.xml" >/dev/null; then
      # A suite that reported nothing counts as one failure, never as a silent pass.
      echo "suite $name wrote no results (exit $rc)"
      printf '<testsuites><testsuite name="%s"><testcase name="suite ran"><failure message="no results, exit %s"/></testcase></testsuite></testsuites>\n' "$name" "$rc" > "$ORVANE_RESULTS/$name/missing.xml"
    fi
    echo "=== suite $name ended after $((SECONDS - started)) s (exit $rc)"
  } > "$ORVANE_RESULTS/$name.log" 2>&1
  flock "$ORVANE_RESULTS/.print" cat "$ORVANE_RESULTS/$name.log"
}

# The end-to-end suite runs alone: its waits are for a real window, and a machine busy with
# another suite's builds and workers made them flaky. The other suites then run side by side.
suites=(tests/suites/*.sh)
for suite in "${suites[@]}"; do [[ $suite == *e2e* ]] && run_suite "$suite"; done

running=0
for suite in "${suites[@]}"; do
  [[ $suite == *e2e* ]] && continue
  if ((running >= jobs_wanted)); then
    wait -n
    ((running--))
  fi
  run_suite "$suite" &
  ((running++))
done
wait

python3 tools/sum-junit.py "$ORVANE_RESULTS"
