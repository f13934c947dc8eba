#pragma once
// A session context for tests: an in-memory "device-session" item, a client trusting the
// stand-in's test CA, a clock the test moves, and a sign-in window stand-in that follows the
// sign-in page's redirect to the callback.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "src/session/access_tokens.h"
#include "src/session/sign_in.h"
#include "tests/session/stand_in.h"

namespace orvane::testing {

struct MemoryItem {
  std::mutex mutex;
  std::optional<std::string> value;
  bool fail_writes = false;
  int writes = 0;

  std::optional<std::string> read() {
    std::lock_guard lock(mutex);
    return value;
  }
};

struct FakeClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::atomic<long long> offset_seconds{0};
  std::chrono::steady_clock::time_point now() const {
    return start + std::chrono::seconds(offset_seconds.load());
  }
  void advance_to(long long seconds) { offset_seconds.store(seconds); }
};

struct SessionHarness {
  explicit SessionHarness(const StandIn& service);

  const StandIn& service;
  std::string service_base;  // changed by tests to point elsewhere
  std::string site_base;
  std::shared_ptr<MemoryItem> item = std::make_shared<MemoryItem>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // What the sign-in window does with the page URL; defaults to following its redirect.
  std::function<Result<std::string>(const std::string& url)> window;
  std::string last_page_url;
  std::unique_ptr<SessionContext> ctx;
};

// The window that follows the sign-in page's 302 and answers the Location as the callback.
Result<std::string> follow_sign_in_page(const StandIn& service, const std::string& url);

}  // namespace orvane::testing
