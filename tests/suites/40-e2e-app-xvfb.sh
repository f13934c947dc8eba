#!/usr/bin/env bash
# End-to-end tests of the real application (test build) under Xvfb and a private session bus.
# Each launch in the harness has its own profile, bus and time bounds; the tests run one at a
# time because they share the display. Arguments: test files (default: all of tests/e2e).
cd "$ORVANE_ROOT" || exit 1
source tests/suites/time-scale.bash
shopt -s nullglob globstar
tests=("$@")
((${#tests[@]})) || tests=(tests/e2e/*.test.mjs tests/e2e/**/*.test.mjs)
if ((${#tests[@]} == 0)); then
  echo "no e2e tests"
  exit 0
fi
mapfile -t tests < <(printf '%s\n' "${tests[@]}" | sort -u)
exec timeout --kill-after=30 "$(scaled ORVANE_E2E_TIME_SCALE 2400)" dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -noreset" \
  node --test --test-concurrency=1 --test-timeout="$(($(scaled ORVANE_E2E_TIME_SCALE 300) * 1000))" \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$ORVANE_SUITE_RESULTS/e2e.xml" "${tests[@]}"
