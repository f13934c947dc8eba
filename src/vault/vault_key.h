#pragma once
// The 32-byte vault key as a value that zeroes its whole buffer whenever it is dropped or
// overwritten. Copies are explicit and each copy is zeroed on its own.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include <openssl/crypto.h>

namespace orvane {

inline constexpr size_t kVaultKeySize = 32;

class VaultKey {
 public:
  VaultKey() { bytes_.fill(0); }
  explicit VaultKey(const uint8_t* data) { std::memcpy(bytes_.data(), data, kVaultKeySize); }
  VaultKey(const VaultKey& other) : bytes_(other.bytes_) {}
  VaultKey& operator=(const VaultKey& other) {
    bytes_ = other.bytes_;
    return *this;
  }
  ~VaultKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

  const uint8_t* data() const { return bytes_.data(); }
  uint8_t* data() { return bytes_.data(); }
  static constexpr size_t size() { return kVaultKeySize; }
  bool operator==(const VaultKey& other) const {
    return CRYPTO_memcmp(bytes_.data(), other.bytes_.data(), kVaultKeySize) == 0;
  }

 private:
  std::array<uint8_t, kVaultKeySize> bytes_;
};

}  // namespace orvane
