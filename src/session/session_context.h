#pragma once
// The device session's process-wide state (access-token cache, refresh mutex, session
// generation) together with what it talks to (secret store, HTTP client, base addresses,
// monotonic clock, sign-in window), so that tests can build their own with fakes.
//
// Locks, always in this order and each taken briefly:
//   round_mutex    guards `round`; taken alone, never while another of these is held, and let go
//                  before a refresh begins
//   refresh_mutex  held for a whole refresh (second look at the cache to the end of the exchange)
//   store_mutex    held while the "device-session" item is read for a refresh or written/deleted,
//                  together with the generation bump
//   cache_mutex    guards `cache`; never held across the secret store or the network
// store_mutex and cache_mutex are never held together; sign-in and sign-out never take
// refresh_mutex, so they never wait for a refresh in flight.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "native/keychain/keychain.h"
#include "src/host_base/command_result.h"
#include "src/session/http_client.h"

namespace orvane {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// The one "device-session" item of the secret store.
struct SessionItemStore {
  std::function<KeychainRead()> get;                    // read with the store's retries
  std::function<Status(const std::string& bytes)> set;  // ok or keychain_write_failed
  std::function<void()> remove;                         // result ignored
};

// Shows the sign-in page and blocks the calling worker until the window completes: the
// callback URL (wiped by the caller), or cancelled or failed.
using AuthStarter =
    std::function<Result<std::string>(const std::string& url, const std::string& callback_scheme)>;

struct SessionDeps {
  SessionItemStore store;
  std::function<std::optional<HttpClient>()> make_client;
  std::function<std::string()> service_base;
  std::function<std::string()> site_base;
  MonotonicClock now;
  AuthStarter start_auth;
};

struct CachedToken {
  std::string token;
  std::chrono::steady_clock::time_point expiry;
};

// One refresh of session_access_token and the callers that wait for its outcome instead of
// starting one of their own.
struct RefreshRound {
  bool force = false;  // a forced round never answers from the cache
  bool done = false;
  CommandResult result;
};

struct SessionContext {
  explicit SessionContext(SessionDeps d) : deps(std::move(d)) {}
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;
  ~SessionContext();

  SessionDeps deps;
  std::mutex round_mutex;
  std::condition_variable round_done;   // notified, under round_mutex, when a round is done
  std::shared_ptr<RefreshRound> round;  // guarded by round_mutex: the round in flight, if any
  std::mutex refresh_mutex;
  std::mutex store_mutex;
  std::mutex cache_mutex;
  std::optional<CachedToken> cache;  // guarded by cache_mutex
  // Bumped (under store_mutex) whenever the stored session is replaced or deleted. A refresh or a
  // sign-in writes its token to the cache, or deletes the session after a 401, only while the
  // generation it started from is still current.
  std::atomic<uint64_t> generation{0};
};

// The process's context: secret store = the "device-session" item, base addresses of the build
// (test builds may override them), the steady clock and the sign-in window.
SessionContext& process_session();

}  // namespace orvane
