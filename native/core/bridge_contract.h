#pragma once
// How native code and the qx_ platform layer talk: texts as NUL-free C strings, one shared
// completion callback per asynchronous call feeding a one-shot channel, and the bridge-side
// Reply that delivers at most once. Any thread.
#include "native/core/bridge_status.h"
#include "native/core/one_shot.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The text's bytes with every NUL dropped; c_str() is the NUL-terminated buffer to pass.
std::string c_string(std::string_view text);

// What the waiting native task receives.
struct BridgeResult {
  std::int32_t status = QX_STATUS_FAILED;
  std::vector<std::uint8_t> bytes;  // owned copy, possibly empty
};

// The completion passed to every asynchronous qx_ call except dictation. `ctx` is the heap cell
// made by start_bridge_call; it is valid for exactly one call of this function.
extern "C" void bridge_reply_callback(void* ctx, std::int32_t status, const std::uint8_t* bytes,
                                      std::intptr_t count);

struct PendingBridgeCall {
  void* ctx;  // pass with bridge_reply_callback
  OneShotReceiver<BridgeResult> result;
};

// Steps 1-2 of an asynchronous bridge call: the channel and its context cell. Await `result`;
// none means the bridge dropped the call without answering (a failure).
PendingBridgeCall start_bridge_call();

// Frees a context that was never handed to a bridge function (the call could not start).
void abandon_bridge_call(void* ctx);

// Bridge side of one asynchronous call. Only the first send reaches `cb`; the callback is
// called outside the lock. Releasing it unsent calls nothing.
class Reply {
 public:
  Reply(void* ctx, BridgeCompletion cb) : ctx_(ctx), cb_(cb) {}
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  void send(std::int32_t status, std::span<const std::uint8_t> data = {});

 private:
  void* ctx_;
  BridgeCompletion cb_;
  bool done_ = false;  // guarded by lock_
  std::mutex lock_;
};

}  // namespace orvane
