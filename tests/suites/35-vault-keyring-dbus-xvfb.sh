#!/usr/bin/env bash
# Vault tests that need real services, each group in buses of its own:
#   - a private session bus with gnome-keyring (unlocked with an empty password) and a private
#     "system" bus for the polkit and logind mocks;
#   - the same with a collection that the test locks (it cannot be unlocked again);
#   - a session bus with no Secret Service at all;
#   - two X servers for the idle lock, one idle and one with a moving pointer, in parallel.
set -uo pipefail
cd "$ORVANE_ROOT" || exit 1
source tests/suites/time-scale.bash
bound=$(scaled ORVANE_NATIVE_TIME_SCALE 300)
bin=$ORVANE_ROOT/build/test/tests/vault/test_vault_services
conf=$ORVANE_ROOT/tests/suites/bus-no-services.conf
out=$ORVANE_SUITE_RESULTS
[[ -x $bin ]] || { echo "missing $bin"; exit 1; }

# Runs "$@" with a fresh HOME and XDG folders and a private system bus.
isolated() {
  local home; home=$(mktemp -d)
  HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
  XDG_RUNTIME_DIR=$home/run GSETTINGS_BACKEND=memory \
    timeout -k 10 "$bound" dbus-run-session --config-file="$conf" -- bash -c '
      mkdir -p -m 700 "$XDG_RUNTIME_DIR"
      { read -r DBUS_SYSTEM_BUS_ADDRESS; read -r system_bus_pid; } < <(dbus-daemon --config-file="$0" --fork --print-address=1 --print-pid=1)
      export DBUS_SYSTEM_BUS_ADDRESS
      "$@"; rc=$?
      # The mocks end with their bus.
      kill "$system_bus_pid" 2>/dev/null
      exit $rc' "$conf" "$@"
  local rc=$?
  rm -rf "$home"
  return $rc
}

with_keyring() {
  # An empty password line on stdin creates and unlocks the login collection (no input at all
  # creates nothing).
  isolated bash -c 'echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' _ "$@"
}

rc=0
with_keyring "$bin" --gtest_filter='Keyring.*:VaultWithKeyring.*:VaultOwnerChecks.*:SleepWatcher.*' \
  --gtest_output=xml:"$out/keyring.xml" || rc=1
with_keyring "$bin" --gtest_filter='LockedCollection.*' --gtest_output=xml:"$out/locked-collection.xml" || rc=1
isolated "$bin" --gtest_filter='NoSecretService.*' --gtest_output=xml:"$out/no-secret-service.xml" || rc=1

xvfb() { xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$@"; }
xvfb "$bin" --gtest_filter='IdleLock.LocksWithoutInput' --gtest_output=xml:"$out/idle-locks.xml" &
idle_pid=$!
xvfb "$bin" --gtest_filter='IdleLock.StaysUnlockedWhilePointerMoves' --gtest_output=xml:"$out/idle-moving.xml" &
moving_pid=$!
wait $idle_pid || rc=1
wait $moving_pid || rc=1
exit $rc
