#!/usr/bin/env bash
# tools/run-tests.sh                      runs every suite in tests/suites/
# tools/run-tests.sh SUITE [ARG...]       runs one suite (10-native-unit, native-unit or native), with the
#                                         same set-up; ARGs narrow it to some tests (see README)
#
# The whole run: the end-to-end suite first and alone, then the others, which are independent
# (each has its own buses, display and profiles), up to ORVANE_SUITE_JOBS of them (2 by default)
# at once. Each suite's output is kept whole and printed when it ends. Each suite writes JUnit
# XML into its folder of build/test-results; the counts of all of them, and the time each suite
# took, are summed into the closing lines.
set -uo pipefail
cd "$(dirname "$0")/.."
export ORVANE_ROOT=$PWD
export ORVANE_RESULTS=$PWD/build/test-results
jobs_wanted=${ORVANE_SUITE_JOBS:-2}

run_suite() {
  local suite=$1 name
  shift
  name=$(basename "$suite" .sh)
  rm -rf "${ORVANE_RESULTS:?}/$name"
  mkdir -p "$ORVANE_RESULTS/$name"
  {
    echo "=== suite $name"
    local started=$SECONDS
    ORVANE_SUITE_RESULTS="$ORVANE_RESULTS/$name" bash "$suite" "$@"
    local rc=$?
    if ! compgen -G "$ORVANE_RESULTS/$name/*.xml" >/dev/null; then
      # A suite that reported nothing counts as one failure, never as a silent pass.
      echo "suite $name wrote no results (exit $rc)"
      printf '<testsuites><testsuite name="%s"><testcase name="suite ran"><failure message="no results, exit %s"/></testcase></testsuite></testsuites>\n' "$name" "$rc" > "$ORVANE_RESULTS/$name/missing.xml"
    fi
    echo "$((SECONDS - started))" > "$ORVANE_RESULTS/$name/.seconds"
    echo "=== suite $name ended after $((SECONDS - started)) s (exit $rc)"
  } > "$ORVANE_RESULTS/$name.log" 2>&1
  flock "$ORVANE_RESULTS/.print" cat "$ORVANE_RESULTS/$name.log"
}

suites=(tests/suites/*.sh)

if (($# > 0)); then
  wanted=$1
  shift
  match=()
  for suite in "${suites[@]}"; do
    name=$(basename "$suite" .sh)
    if [[ $name == "$wanted" || ${name#[0-9][0-9]-} == "$wanted" || $suite == "$wanted" ]]; then match=("$suite"); break; fi
    [[ $name == *"$wanted"* ]] && match+=("$suite")
  done
  if ((${#match[@]} != 1)); then
    echo "run-tests: no single suite named $wanted; the suites are:" >&2
    for suite in "${suites[@]}"; do echo "  $(basename "$suite" .sh)" >&2; done
    exit 2
  fi
  mkdir -p "$ORVANE_RESULTS"
  run_suite "${match[0]}" "$@"
  python3 tools/sum-junit.py "$ORVANE_RESULTS/$(basename "${match[0]}" .sh)"
  exit
fi

rm -rf "$ORVANE_RESULTS"
mkdir -p "$ORVANE_RESULTS"
started=$SECONDS

# The end-to-end suite runs alone: its waits are for a real window, and a machine busy with
# another suite's builds and workers made them flaky. The other suites then run side by side.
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

echo "all suites ended after $((SECONDS - started)) s"
python3 tools/sum-junit.py "$ORVANE_RESULTS"
