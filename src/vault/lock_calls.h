#pragma once
// Blocking wrappers over the asynchronous lock calls of native/lock: start the call with the
// shared bridge completion and wait for its one result. For worker threads only (the owner
// check may wait for a person). Each answers ok, cancelled (a dismissed prompt) or failed; a
// call that ends without a result counts as failed.
#include <cstdint>
#include <string>

#include "native/keychain/keychain.h"
#include "src/base/result.h"

namespace orvane {

// The bytes are zeroed when dropped.
Result<SecretBytes> lock_wrap(const uint8_t* key, size_t size);
Result<SecretBytes> lock_unwrap(const uint8_t* blob, size_t size, const std::string& reason);
Status owner_check(int32_t purpose, const std::string& reason);

}  // namespace orvane
