#!/usr/bin/env bash
# The vault lock's three owner checks against the real polkitd (Debian's polkitd), before and
# after the per-user install puts the policy where polkitd reads it. In a mount namespace of
# this suite's own, polkitd's action and rule folders are empty tmpfs mounts: the machine's
# folders stay untouched and none of its rules answers for us, so every check reaches the test
# agent (tests/vault/polkit_test_agent.py). polkitd, the mounts and the agent need root; the
# vault runs as nobody, since polkit grants root everything without asking.
set -uo pipefail
cd "$ORVANE_ROOT" || exit 1
out=$ORVANE_SUITE_RESULTS
bin=$ORVANE_ROOT/build/test/tests/vault/test_vault_services
id=app.orvane.desktop
actions=/usr/share/polkit-1/actions

cases=()
record() {  # name, output, passed (0 or 1)
  if [[ $3 == 1 ]]; then
    echo "ok   $1"; cases+=("<testcase classname=\"polkitd\" name=\"$1\"/>")
  else
    echo "FAIL $1"; echo "$2" | head -20
    local why; why=$(printf '%s' "$2" | head -c 2000 | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g')
    cases+=("<testcase classname=\"polkitd\" name=\"$1\"><failure message=\"check failed\">$why</failure></testcase>")
  fi
}
check() {  # name, then a command that succeeds when the check holds
  local name=$1 output; shift
  if output=$("$@" 2>&1); then record "$name" "" 1; else record "$name" "$output" 0; fi
}
write_results() {
  local failures; failures=$(printf '%s\n' "${cases[@]}" | grep -c '<failure' || true)
  {
    echo "<testsuites><testsuite name=\"polkitd\" tests=\"${#cases[@]}\" failures=\"$failures\">"
    printf '%s\n' "${cases[@]}"
    echo "</testsuite></testsuites>"
  } > "$out/polkitd.xml"
  [[ $failures -eq 0 ]]
}

if [[ ${1:-} != inside ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: a private polkitd needs root"
    cases+=("<testcase classname=\"polkitd\" name=\"the lock against polkitd\"><skipped message=\"needs root\"/></testcase>")
    write_results
    exit 0
  fi
  exec unshare -m --propagation private bash "$0" inside
fi

polkitd=/usr/lib/polkit-1/polkitd
[[ -x $polkitd ]] || polkitd=/usr/libexec/polkitd
check "polkitd is installed" test -x "$polkitd"
check "the vault test program is built" test -x "$bin"
for dir in "$actions" /usr/share/polkit-1/rules.d /etc/polkit-1/rules.d; do
  check "an empty $dir in this namespace" mount -t tmpfs -o mode=0755 orvane-polkit-test "$dir"
done
[[ ${#cases[@]} -gt 0 ]] && printf '%s\n' "${cases[@]}" | grep -q '<failure' && { write_results; exit 1; }

work=$(mktemp -d)
chmod 0755 "$work"
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

{ read -r DBUS_SYSTEM_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon \
  --config-file="$ORVANE_ROOT/tests/suites/bus-any-user.conf" --fork --print-address=1 --print-pid=1)
export DBUS_SYSTEM_BUS_ADDRESS
pids+=("$bus_pid")

until_within() {  # seconds, then a command polled until it succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
name_owned() {
  gdbus call --system --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
polkitd_knows() { for a in unlock-vault lock-on lock-off; do pkaction --action-id "$id.$a" || return 1; done; }

"$polkitd" --no-debug > "$work/polkitd.log" 2>&1 &
pids+=($!)
check "polkitd is on the private system bus" until_within 30 name_owned org.freedesktop.PolicyKit1
/usr/bin/python3 tests/vault/polkit_test_agent.py > "$work/agent.log" 2>&1 &
pids+=($!)
check "the test agent is on the private system bus" until_within 30 name_owned app.orvane.test.PolkitAgent

# A home of nobody's own, and "$@" run as nobody in it.
as_nobody() {
  local home; home=$(mktemp -d "$work/home-XXXXXX")
  chown nobody:nogroup "$home"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home" "$@"
}
# The vault tests named by $1, as nobody, beside gnome-keyring on a session bus of their own.
vault_tests() {
  local results="$work/results-$1"
  mkdir -p "$results" && chown nobody:nogroup "$results"
  as_nobody timeout -k 10 300 dbus-run-session --config-file="$ORVANE_ROOT/tests/suites/bus-no-services.conf" -- \
    bash -c 'mkdir -p -m 700 "$XDG_RUNTIME_DIR"; echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' \
    _ "$bin" --gtest_filter="RealPolkit.$1" --gtest_output=xml:"$results/$1.xml"
  local rc=$?
  cp "$results"/*.xml "$out/" 2>/dev/null
  return $rc
}

rc=0
without_root_names_the_command() {
  local prefix="$work/prefix-nobody"
  mkdir -p "$prefix" && chown nobody:nogroup "$prefix"
  as_nobody tools/install-user.sh --root "$prefix" --binary build/test/orvane 2> "$work/install.err" || return 1
  cat "$work/install.err"
  [[ ! -e "$actions/$id.policy" ]] && grep -q "needs root; run once: sudo install -D -m 0644 .*$actions/$id.policy" "$work/install.err"
}
check "a per-user install without root leaves polkit's folder alone and names the command" without_root_names_the_command
vault_tests WithoutItsPolicyEveryCheckIsRefused || rc=1

installs_the_policy() {
  tools/install-user.sh --root "$work/prefix-root" --binary build/test/orvane &&
    cmp "data/polkit/$id.policy" "$actions/$id.policy" &&
    [[ $(stat -c %a "$actions/$id.policy") == 644 ]]
}
check "a per-user install as root puts the policy where polkitd reads it" installs_the_policy
check "polkitd reads the three actions from it" until_within 30 polkitd_knows
vault_tests TheThreeChecksAnswerAsTheAgentDoes || rc=1

write_results || rc=1
exit $rc
