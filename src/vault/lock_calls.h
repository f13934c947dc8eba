#pragma once
// Blocking wrappers over the asynchronous lock calls of native/lock: start the call with the
// shared bridge completion and wait for its one result. For worker threads only (the owner
// check may wait for a person). A call that ends without a result counts as status 1.
#include <cstdint>
#include <string>

#include "native/keychain/keychain.h"

namespace orvane {

struct LockCallResult {
  int32_t status = 1;
  SecretBytes bytes;  // zeroed when dropped
};

LockCallResult lock_wrap(const uint8_t* key, size_t size);
LockCallResult lock_unwrap(const uint8_t* blob, size_t size, const std::string& reason);
int32_t owner_check(int32_t purpose, const std::string& reason);

}  // namespace orvane
