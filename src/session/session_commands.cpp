// The session command bodies on the process's session context: the "device-session" item of
// the secret store, the build's base addresses, the monotonic clock and the sign-in window.
#include <openssl/crypto.h>

#include "native/auth/web_auth.h"
#include "native/core/bridge_contract.h"
#include "native/keychain/keychain.h"
#include "src/host_base/app_state.h"
#include "src/session/access_tokens.h"
#include "src/session/session_commands.h"
#include "src/session/sign_in.h"

namespace orvane {
namespace {

// Shows the sign-in window (main thread) and blocks this worker on the one-shot completion.
Result<std::string> start_auth_window(const std::string& url, const std::string& callback_scheme) {
  PendingBridgeCall call = start_bridge_call();
  const std::string url_c = c_string(url);
  const std::string scheme_c = c_string(callback_scheme);
  qx_auth_start(url_c.c_str(), scheme_c.c_str(), call.ctx, bridge_reply_callback);
  std::optional<BridgeResult> result = call.result.wait();
  // Dropped without an answer: a failure.
  if (!result) return Status::failure(StatusCode::failed);
  if (result->status != QX_STATUS_OK) {
    OPENSSL_cleanse(result->bytes.data(), result->bytes.capacity());
    return Status::failure(result->status == QX_STATUS_CANCELLED ? StatusCode::cancelled
                                                                 : StatusCode::failed);
  }
  std::string callback_url;
  callback_url.reserve(result->bytes.size());
  callback_url.append(reinterpret_cast<const char*>(result->bytes.data()), result->bytes.size());
  OPENSSL_cleanse(result->bytes.data(), result->bytes.capacity());
  return callback_url;
}

SessionDeps process_deps() {
  SessionDeps deps;
  deps.store.get = [] { return keychain_get(kDeviceSessionAccount); };
  deps.store.set = [](const std::string& bytes) {
    return keychain_set(kDeviceSessionAccount, reinterpret_cast<const uint8_t*>(bytes.data()),
                        bytes.size());
  };
  deps.store.remove = [] { keychain_delete(kDeviceSessionAccount); };
  deps.make_client = [] { return http_client(); };
  deps.service_base = [] { return service_base(); };
  deps.site_base = [] { return site_base(); };
  deps.now = [] { return std::chrono::steady_clock::now(); };  // does not advance while suspended
  deps.start_auth = start_auth_window;
  return deps;
}

}  // namespace

SessionContext& process_session() {
  static SessionContext context(process_deps());
  return context;
}

CommandResult cmd_session_sign_in() {
  return session_sign_in(process_session());
}
CommandResult cmd_session_access_token(bool force) {
  return session_access_token(process_session(), force);
}
CommandResult cmd_session_sign_out() {
  return session_sign_out(process_session());
}
CommandResult cmd_session_status() {
  return session_status(process_session());
}

}  // namespace orvane
