#pragma once
// The secret store: generic items named by an account, all under the service = bundle id, in
// the default collection of the Secret Service. Plain blocking calls, usable from any thread;
// this layer takes no lock and caches nothing. A locked collection or item, or any failure to
// talk to the service, is an error status and never "not found": only a verified absence may
// lead a caller to create a new secret. The collection is never unlocked from here.
#include <cstdint>
#include <string>
#include <vector>

#include "src/base/status.h"

namespace orvane {

// Status codes of the store (the values callers compare against).
inline constexpr int32_t kKeychainItemNotFound = -25300;
inline constexpr int32_t kKeychainDuplicateItem = -25299;
inline constexpr int32_t kKeychainParam = -50;
inline constexpr int32_t kKeychainLocked = -25308;       // collection or item is locked
inline constexpr int32_t kKeychainUnavailable = -25291;  // no Secret Service / no collection

inline constexpr const char* kVaultKeyAccount = "vault-key";
inline constexpr const char* kVaultKeyLockedAccount = "vault-key-locked";
inline constexpr const char* kDeviceSessionAccount = "device-session";

// Secret bytes; the holder zeroes them over the whole buffer when it goes away.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
  }
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes() { wipe(); }

  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Zeroes the buffer and leaves it empty.
  void wipe();

 private:
  std::vector<uint8_t> bytes_;
};

enum class KeychainReadKind { found, not_found, error };

struct KeychainRead {
  KeychainReadKind kind = KeychainReadKind::error;
  SecretBytes value;   // when found (may be empty: a zero-byte item)
  int32_t status = 0;  // when error
};

// One read, no retry: the bytes, or a status (kKeychainItemNotFound for a verified absence).
KeychainRead keychain_read(const std::string& account);
// The read every caller uses: a failing read (other than not-found) is tried again up to twice,
// 150 ms apart, on the calling thread.
KeychainRead keychain_get(const std::string& account);
// Adds the item or replaces its value: ok, or keychain_write_failed.
Status keychain_set(const std::string& account, const uint8_t* data, size_t size);
// Removes the item; a missing item or a failed delete is not reported.
void keychain_delete(const std::string& account);

}  // namespace orvane
