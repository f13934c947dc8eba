#pragma once
// Checks minisign signatures of update packages against one trusted public key, with OpenSSL.
// Both signature kinds are accepted: "ED" signs the package's BLAKE2b-512 digest, the legacy
// "Ed" the package itself. The global signature binds the trusted comment to the signature.
// Pure functions, any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/base/result.h"

namespace orvane {

struct MinisignKey {
  std::array<uint8_t, 8> key_id{};  // raw bytes as stored; comments show them reversed
  std::array<uint8_t, 32> public_key{};
};

// The text of a public-key file (an untrusted comment line, then the key line) or the key line
// alone. None for anything else.
std::optional<MinisignKey> parse_minisign_key(std::string_view text);

// Checks the text of a .minisig file over `data`: the signed comment, without its "trusted
// comment: ". Fails unless the key id matches, the signature verifies and the global signature
// verifies over it and the trusted comment; the failure's detail says what failed and is never
// shown to the user as such.
Result<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file,
                                    const uint8_t* data, size_t size);

}  // namespace orvane
