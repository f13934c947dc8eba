#include "src/vault/lock_calls.h"

#include <openssl/crypto.h>

#include "native/core/bridge_contract.h"
#include "native/lock/lock.h"

namespace orvane {
namespace {

LockCallResult await_result(PendingBridgeCall& call) {
  LockCallResult out;
  std::optional<BridgeResult> result = call.result.wait();
  if (!result) return out;
  out.status = result->status;
  out.bytes = SecretBytes(std::move(result->bytes));
  return out;
}

}  // namespace

LockCallResult lock_wrap(const uint8_t* key, size_t size) {
  PendingBridgeCall call = start_bridge_call();
  qx_lock_wrap(key, static_cast<intptr_t>(size), call.ctx, bridge_reply_callback);
  return await_result(call);
}

LockCallResult lock_unwrap(const uint8_t* blob, size_t size, const std::string& reason) {
  const std::string text = c_string(reason);
  PendingBridgeCall call = start_bridge_call();
  qx_lock_unwrap(blob, static_cast<intptr_t>(size), text.c_str(), call.ctx, bridge_reply_callback);
  return await_result(call);
}

int32_t owner_check(int32_t purpose, const std::string& reason) {
  const std::string text = c_string(reason);
  PendingBridgeCall call = start_bridge_call();
  qx_owner_check(purpose, text.c_str(), call.ctx, bridge_reply_callback);
  return await_result(call).status;
}

}  // namespace orvane
