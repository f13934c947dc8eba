#pragma once
// SealedBlob: "qxs1." + Base64(12-byte nonce) + "." + Base64(ciphertext || 16-byte tag), sealed
// with AES-256-GCM under the vault key, the label's bytes as associated data. Pure functions
// over a given key and nonce; the commands that fetch the key and draw the nonce are in
// vault_commands.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/base/result.h"
#include "src/vault/vault_key.h"

namespace orvane {

inline constexpr size_t kSealNonceSize = 12;
using SealNonce = std::array<uint8_t, kSealNonceSize>;

// The format parts of a blob, checked before any key is needed.
struct ParsedSealedBlob {
  SealNonce nonce{};
  std::vector<uint8_t> sealed;  // ciphertext then tag
};

// The blob's text, or seal_failed.
Result<std::string> seal_blob(const VaultKey& key, const SealNonce& nonce, std::string_view plain,
                              std::string_view label);
// The parts, or not_sealed_blob or malformed_sealed_blob.
Result<ParsedSealedBlob> parse_sealed_blob(std::string_view blob);
// The plain text, or open_failed.
Result<std::string> open_parsed_blob(const VaultKey& key, const ParsedSealedBlob& blob,
                                     std::string_view label);

// Source of seal nonces: fills the buffer, false when the system could not supply randomness.
using NonceSource = std::function<bool(uint8_t* out, size_t size)>;
// The system random source (getentropy).
bool system_nonce(uint8_t* out, size_t size);
// Draws one nonce from the current source.
bool draw_seal_nonce(SealNonce& nonce);
#if ORVANE_TEST_HOOKS
// Test builds only: replace the nonce source (an empty function restores the system source).
void set_seal_nonce_source_for_tests(NonceSource source);
#endif

}  // namespace orvane
