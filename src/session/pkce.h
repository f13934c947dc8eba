#pragma once
// PKCE values and random tokens of the sign-in: base64url without padding over bytes from the
// operating system's random source. Any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// `byte_count` random bytes encoded with the URL-safe alphabet, no "=" padding; nothing when the
// random source fails. The raw bytes are wiped before returning.
std::optional<std::string> random_token(size_t byte_count);

// Base64url without padding.
std::string base64url(const unsigned char* data, size_t size);

// The "S256" challenge: base64url of SHA-256 over the verifier's ASCII characters.
std::string s256_challenge(std::string_view verifier);

}  // namespace orvane
