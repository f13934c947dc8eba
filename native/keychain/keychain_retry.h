#pragma once
// The read retry rule on its own, so it can be driven by any single-read function.
#include <chrono>
#include <functional>

#include "native/keychain/keychain.h"

namespace orvane {

inline constexpr int kKeychainReadAttempts = 3;
inline constexpr std::chrono::milliseconds kKeychainRetryDelay{150};

// Calls read_once up to three times while it answers an error; found or not-found ends at once.
// pause is called between attempts (the real one sleeps 150 ms).
KeychainRead read_with_retry(const std::function<KeychainRead()>& read_once,
                             const std::function<void()>& pause);

}  // namespace orvane
