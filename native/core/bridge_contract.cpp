/*
 * Carries one asynchronous reply from the bridge to the waiting native task. start_bridge_call
 * puts the sender on the heap as a raw context, and either the reply callback or
 * abandon_bridge_call frees it, not both. Reply stops a second send from reaching a cell that is
 * already freed.
 */
#include "native/core/bridge_contract.h"

#include <cassert>

namespace orvane {

std::string c_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\0') out.push_back(c);
  }
  return out;
}

namespace {
using SenderCell = OneShotSender<BridgeResult>;
}

extern "C" void bridge_reply_callback(void* ctx, std::int32_t status, const std::uint8_t* bytes,
                                      std::intptr_t count) {
  BridgeResult result;
  result.status = status;
  if (bytes != nullptr && count > 0) result.bytes.assign(bytes, bytes + count);
  auto* cell = static_cast<SenderCell*>(ctx);
  assert(cell != nullptr);
  if (cell == nullptr) return;
  cell->send(std::move(result));  // dropped when nobody waits any more
  // send has emptied the sender, so its destructor does not close the channel here.
  delete cell;
}

PendingBridgeCall start_bridge_call() {
  auto [sender, receiver] = make_one_shot<BridgeResult>();
  auto* cell = new SenderCell(std::move(sender));
  return PendingBridgeCall{cell, std::move(receiver)};
}

void abandon_bridge_call(void* ctx) {
  // Destroying the unsent sender closes the channel, so a wait on it returns none.
  delete static_cast<SenderCell*>(ctx);
}

void Reply::send(std::int32_t status, std::span<const std::uint8_t> data) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (done_) return;
    done_ = true;
  }
  if (!data.empty()) {
    cb_(ctx_, status, data.data(), static_cast<std::intptr_t>(data.size()));
  } else {
    cb_(ctx_, status, nullptr, 0);
  }
}

}  // namespace orvane
