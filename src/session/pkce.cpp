/*
 * Turns bytes into URL-safe text for the sign-in: random_token encodes fresh random bytes,
 * s256_challenge encodes a digest, and both go through base64url.
 */
#include "src/session/pkce.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

namespace orvane {

std::string base64url(const unsigned char* data, size_t size) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // The exact output length, rounded up: 1 byte gives 2 characters, 2 give 3, and 32 give 43.
  out.reserve((size * 4 + 2) / 3);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // Three bytes form one 24-bit number, cut into four 6-bit indexes: 4D 61 6E gives 19, 22, 5,
    // 46, which is "TWFu".
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // A leftover byte fills two characters, the missing low bits being zero: FF gives indexes 63 and
  // 48, "_w".
  if (size - i == 1) {
    const unsigned v = data[i] << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
  } else if (size - i == 2) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

std::optional<std::string> random_token(size_t byte_count) {
  std::vector<unsigned char> raw(byte_count);
  std::optional<std::string> token;
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) == 1)
    token = base64url(raw.data(), raw.size());
  // Runs on failure too. OPENSSL_cleanse is used because a plain memset just before the release
  // could be optimised away.
  OPENSSL_cleanse(raw.data(), raw.size());
  return token;
}

std::string s256_challenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64url(digest, sizeof digest);
}

}  // namespace orvane
