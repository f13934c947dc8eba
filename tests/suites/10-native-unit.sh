#!/usr/bin/env bash
# C++ unit tests (GoogleTest through CTest), test build. Arguments go to ctest (-R PATTERN).
source "$ORVANE_ROOT/tests/suites/time-scale.bash"
cd "$ORVANE_ROOT/build/test" || exit 1
ctest --output-on-failure -j "$(nproc)" --timeout "$(scaled ORVANE_NATIVE_TIME_SCALE 300)" --output-junit "$ORVANE_SUITE_RESULTS/ctest.xml" "$@"
