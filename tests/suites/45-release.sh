#!/usr/bin/env bash
# The release binary carries no test hooks (automation, test-CA trust, base-address and update-key overrides,
# benchmark reports, the software enclave) and embeds the release update key.
cd "$ORVANE_ROOT" || exit 1
release=build/release/orvane
test_build=build/test/orvane
markers='automation|ORVANE_TEST_CA|ORVANE_SERVICE_BASE|ORVANE_SITE_BASE|ORVANE_DOWNLOAD_HOST|ORVANE_TEST_UPDATE_PUBKEY|ORVANE_BENCH|ORVANE_TEST_CLOCK|allow_tls_certificate|software.?enclave'
release_key=$(sed -n 's/^ *"\([A-Za-z0-9+/=]\{100,\}\)"$/\1/p' cmake/config.cmake | head -1)

cases=()
check() {  # name, then a command that succeeds when the check holds
  local name=$1; shift
  if out=$("$@" 2>&1); then
    echo "ok   $name"; cases+=("<testcase classname=\"release\" name=\"$name\"/>")
  else
    echo "FAIL $name"; echo "$out" | head -20
    out=$(printf '%s' "$out" | head -c 2000 | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g')
    cases+=("<testcase classname=\"release\" name=\"$name\"><failure message=\"check failed\">$out</failure></testcase>")
  fi
}

no_test_markers() { ! strings -a "$release" | grep -i -E "$markers"; }
test_build_has_markers() { strings -a "$test_build" | grep -q -e '--automation' && strings -a "$test_build" | grep -q ORVANE_TEST_CA; }
release_key_embedded() { [[ -n "$release_key" ]] && strings -a "$release" | grep -q -F "$release_key"; }

check "release binary exists" test -x "$release"
check "release binary has no test hooks" no_test_markers
check "the marker search finds the hooks in the test build" test_build_has_markers
check "release binary embeds the release update key" release_key_embedded

failures=$(printf '%s\n' "${cases[@]}" | grep -c '<failure' || true)
{
  echo "<testsuites><testsuite name=\"release\" tests=\"${#cases[@]}\" failures=\"$failures\">"
  printf '%s\n' "${cases[@]}"
  echo "</testsuite></testsuites>"
} > "$ORVANE_SUITE_RESULTS/release.xml"
[[ $failures -eq 0 ]]
