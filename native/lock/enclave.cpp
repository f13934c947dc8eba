// Enclave wrapping on Linux: there is no hardware enclave, so a release reports it unavailable
// (status 4) and the vault keeps its key under the owner check instead. Test builds may switch
// on the software enclave to exercise the wrapped-key path.
#include <thread>
#include <vector>

#include <openssl/crypto.h>

#include "native/lock/lock.h"
#include "native/lock/owner_check.h"
#include "native/lock/wrapped_key.h"
#if ORVANE_TEST_HOOKS
#include "native/test_hooks/software_enclave.h"
#endif

namespace {
constexpr int32_t kOk = 0, kFailed = 1, kUnavailable = 4;

void wipe(std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}
}  // namespace

extern "C" bool qx_secure_enclave_available(void) {
#if ORVANE_TEST_HOOKS
  return orvane::software_enclave_enabled();
#else
  return false;
#endif
}

extern "C" bool qx_biometrics_available(void) {
  return false;
}

extern "C" void qx_lock_wrap(const uint8_t* key, intptr_t key_len, void* ctx,
                             BridgeCompletion done) {
  if (!done) return;
  if (!key || key_len != 32) return done(ctx, kFailed, nullptr, 0);
  if (!qx_secure_enclave_available()) return done(ctx, kUnavailable, nullptr, 0);
#if ORVANE_TEST_HOOKS
  std::vector<uint8_t> blob;
  const int32_t status = orvane::software_enclave_wrap(key, static_cast<size_t>(key_len), blob);
  if (status != kOk) return done(ctx, status, nullptr, 0);
  done(ctx, kOk, blob.data(), static_cast<intptr_t>(blob.size()));
#else
  done(ctx, kUnavailable, nullptr, 0);
#endif
}

extern "C" void qx_lock_unwrap(const uint8_t* blob, intptr_t blob_len, const char* reason,
                               void* ctx, BridgeCompletion done) {
  if (!done) return;
  // Layout checks come first and never show a prompt.
  if (!blob || blob_len < 0 || !orvane::split_wrapped_key(blob, static_cast<size_t>(blob_len)))
    return done(ctx, kFailed, nullptr, 0);
  if (!qx_secure_enclave_available()) return done(ctx, kUnavailable, nullptr, 0);
  std::vector<uint8_t> copy(blob, blob + blob_len);
  std::string text = reason ? reason : "";
  std::thread([copy = std::move(copy), text = std::move(text), ctx, done]() mutable {
    const int32_t auth = orvane::owner_check_blocking(QX_OWNER_UNLOCK, text);
    if (auth != kOk) {
      wipe(copy);
      return done(ctx, auth, nullptr, 0);
    }
#if ORVANE_TEST_HOOKS
    std::vector<uint8_t> key;
    const int32_t status =
        orvane::software_enclave_unwrap(*orvane::split_wrapped_key(copy.data(), copy.size()), key);
    wipe(copy);
    if (status != kOk) {
      wipe(key);
      return done(ctx, status, nullptr, 0);
    }
    done(ctx, kOk, key.data(), static_cast<intptr_t>(key.size()));
    wipe(key);
#else
    wipe(copy);
    done(ctx, kUnavailable, nullptr, 0);
#endif
  }).detach();
}
