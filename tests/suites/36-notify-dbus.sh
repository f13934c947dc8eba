#!/usr/bin/env bash
# The notification bridge against python3-dbusmock's notification server on a private session
# bus, with a private "system" bus so that no real logind or timedated reaches it.
set -uo pipefail
cd "$ORVANE_ROOT" || exit 1
source tests/suites/time-scale.bash
bound=$(scaled ORVANE_NATIVE_TIME_SCALE 300)
bin=$ORVANE_ROOT/build/test/tests/notify/test_notify_services
conf=$ORVANE_ROOT/tests/suites/bus-no-services.conf
out=$ORVANE_SUITE_RESULTS
[[ -x $bin ]] || { echo "missing $bin"; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run TZ=Europe/Amsterdam \
  timeout -k 10 "$bound" dbus-run-session --config-file="$conf" -- bash -c '
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    { read -r DBUS_SYSTEM_BUS_ADDRESS; read -r system_bus_pid; } < <(dbus-daemon --config-file="$0" --fork --print-address=1 --print-pid=1)
    export DBUS_SYSTEM_BUS_ADDRESS
    "$1" --gtest_output=xml:"$2/notify-bridge.xml"; rc=$?
    kill "$system_bus_pid" 2>/dev/null
    exit $rc' "$conf" "$bin" "$out"
