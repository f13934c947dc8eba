#pragma once
// The web authentication session: the public site's sign-in page in a window of its own, on its
// own web context and data folder, transient for window "main", with no command bridge and no
// user script. It ends when the page navigates to the callback scheme (status 0, the callback
// URL as bytes), when the user closes the window (status 2), or on failure (status 1). Starting
// a second session cancels the first. Any thread may call; all work happens on the main thread.
#include "native/core/bridge_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// `url` must be an https URL; `callback_scheme` is compared case-insensitively. Returns at once;
// `cb` is called exactly once with `ctx`.
void qx_auth_start(const char* url, const char* callback_scheme, void* ctx, BridgeCompletion cb);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstdint>

#if ORVANE_TEST_HOOKS
typedef struct _WebKitWebContext WebKitWebContext;
#endif

namespace orvane {

// Which running session the process holds (main thread only). A session's end clears the slot
// only when the slot still holds that session, so an old session's late completion never
// drops the newer one.
class AuthSlot {
 public:
  // Holds `id` and answers the session it replaces (0 when none), which the caller cancels.
  uint64_t hold(uint64_t id) {
    const uint64_t previous = current_;
    current_ = id;
    return previous;
  }
  void release(uint64_t id) {
    if (current_ == id) current_ = 0;
  }
  uint64_t current() const { return current_; }

 private:
  uint64_t current_ = 0;
};

#if ORVANE_TEST_HOOKS
// Test builds: prepares every new sign-in web context before its first load and calls `done`
// on the main thread once the page may load. The shell registers the test CA's loopback trust
// here at setup; without a preparer the page loads at once.
using AuthContextPreparer = void (*)(WebKitWebContext* context, void (*done)());
void set_auth_context_preparer(AuthContextPreparer prepare);
#endif

}  // namespace orvane
#endif
