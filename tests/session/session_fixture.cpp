/*
 * Connects a SessionContext to in-memory doubles by filling a SessionDeps with lambdas and moving
 * it into the context. The item and the clock are captured as shared pointers, so they live as
 * long as the lambdas that use them. The window and the base addresses are reached through this on
 * each call, so a test can change them after construction, but the harness must stay at its
 * address and outlive such calls.
 */
#include "tests/session/session_fixture.h"

namespace orvane::testing {

Result<std::string> follow_sign_in_page(const StandIn& service, const std::string& url) {
  const PlainAnswer page = service.call("GET", url);
  // A 302 without a Location is a failure too, as there is no callback to return.
  if (page.status == 302 && !page.location.empty()) return page.location;
  return Status::failure(StatusCode::failed);
}

SessionHarness::SessionHarness(const StandIn& s)
    : service(s), service_base(s.base_url()), site_base(s.base_url()) {
  window = [this](const std::string& url) { return follow_sign_in_page(service, url); };
  SessionDeps deps;
  auto item_ref = item;
  deps.store.get = [item_ref] {
    KeychainRead read;
    std::lock_guard lock(item_ref->mutex);
    if (!item_ref->value) {
      read.kind = KeychainReadKind::not_found;
      read.status = kKeychainItemNotFound;
    } else {
      read.kind = KeychainReadKind::found;
      read.value = SecretBytes(reinterpret_cast<const uint8_t*>(item_ref->value->data()),
                               item_ref->value->size());
    }
    return read;
  };
  deps.store.set = [item_ref](const std::string& bytes) {
    std::lock_guard lock(item_ref->mutex);
    // A refused write leaves both the stored value and the count of writes as they were.
    if (item_ref->fail_writes) return Status::failure(StatusCode::keychain_write_failed);
    item_ref->value = bytes;
    ++item_ref->writes;
    return Status::ok();
  };
  deps.store.remove = [item_ref] {
    std::lock_guard lock(item_ref->mutex);
    item_ref->value.reset();
  };
  const std::string ca = service.ca_pem();
  deps.make_client = [ca] { return http_client_with_trust(ClientTrust{ca}); };
  deps.service_base = [this] { return service_base; };
  deps.site_base = [this] { return site_base; };
  auto clock_ref = clock;
  deps.now = [clock_ref] { return clock_ref->now(); };
  deps.start_auth = [this](const std::string& url, const std::string&) {
    last_page_url = url;
    return window(url);
  };
  ctx = std::make_unique<SessionContext>(std::move(deps));
}

}  // namespace orvane::testing
