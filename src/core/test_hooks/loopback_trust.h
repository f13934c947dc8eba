#pragma once
// Test builds only: the web view trusts the test CA named by ORVANE_TEST_CA, for loopback
// hosts only. WebKit can only allow a given server certificate for a host, so the certificate
// that a loopback base address presents is fetched and checked against the test CA first, and
// only a certificate that the CA signed is allowed. Main thread.
#include <webkit2/webkit2.h>

namespace orvane {
// Calls `done` on the main thread when every loopback base address has been looked at
// (at once when ORVANE_TEST_CA is unset).
void trust_test_ca_for_loopback(WebKitWebContext* context, void (*done)());
}  // namespace orvane
