#pragma once
// WrappedVaultKey layout: L (u32 big-endian) | enclave key data (L) | ephemeral P-256 public key,
// X9.63 uncompressed (65) | AES-GCM box: nonce (12), ciphertext (32), tag (16). Total L + 129.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane {

inline constexpr size_t kWrappedPublicKeySize = 65;
inline constexpr size_t kWrappedBoxSize = 60;
inline constexpr size_t kWrappedMinimumSize = 98;
// Shared info of the wrapping key derivation (24 ASCII bytes).
inline constexpr char kVaultWrapLabel[] = "orvane.vault-wrap.key.v1";
static_assert(sizeof(kVaultWrapLabel) - 1 == 24);

struct WrappedKeyParts {
  const uint8_t* enclave_key;
  size_t enclave_key_size;
  const uint8_t* public_key;  // 65 bytes
  const uint8_t* box;
  size_t box_size;
};

// Splits a blob; none when it is too short, its length field is 0, or the field points past
// the end. The bound is computed in 64 bits, so no length field can wrap it around.
std::optional<WrappedKeyParts> split_wrapped_key(const uint8_t* blob, size_t size);

}  // namespace orvane
