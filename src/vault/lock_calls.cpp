/*
 * Turns callback-style lock calls into blocking ones. Each wrapper creates a pending bridge call,
 * passes its ctx and the shared callback to the native function, then lets await_result block for
 * the outcome and map it to a Result.
 */
#include "src/vault/lock_calls.h"

#include <openssl/crypto.h>

#include "native/core/bridge_contract.h"
#include "native/lock/lock.h"

namespace orvane {
namespace {

Result<SecretBytes> await_result(PendingBridgeCall& call) {
  std::optional<BridgeResult> result = call.result.wait();
  if (!result) return Status::failure(StatusCode::failed);
  if (result->status == QX_STATUS_OK) return SecretBytes(std::move(result->bytes));
  // The bytes of a failed call are dropped, and zeroed with it.
  SecretBytes dropped(std::move(result->bytes));
  if (result->status == QX_STATUS_CANCELLED) return Status::failure(StatusCode::cancelled);
  return Status::failure(StatusCode::failed, "status " + std::to_string(result->status));
}

}  // namespace

Result<SecretBytes> lock_wrap(const uint8_t* key, size_t size) {
  PendingBridgeCall call = start_bridge_call();
  qx_lock_wrap(key, static_cast<intptr_t>(size), call.ctx, bridge_reply_callback);
  return await_result(call);
}

Result<SecretBytes> lock_unwrap(const uint8_t* blob, size_t size, const std::string& reason) {
  // Lives until the wait below is over, so the pointer given to the native call stays valid while
  // the call runs.
  const std::string text = c_string(reason);
  PendingBridgeCall call = start_bridge_call();
  qx_lock_unwrap(blob, static_cast<intptr_t>(size), text.c_str(), call.ctx, bridge_reply_callback);
  return await_result(call);
}

Status owner_check(int32_t purpose, const std::string& reason) {
  const std::string text = c_string(reason);
  PendingBridgeCall call = start_bridge_call();
  qx_owner_check(purpose, text.c_str(), call.ctx, bridge_reply_callback);
  // Only the outcome counts here; bytes in the reply are discarded.
  return await_result(call).status();
}

}  // namespace orvane
