/*
 * Reads minisign key and signature text and verifies update data with OpenSSL's Ed25519. Both
 * parsers split their text with lines_of and decode strict base64 into fixed layouts, so a wrong
 * length ends the work before any byte is used. verify_minisign goes from cheap checks to costly
 * ones: line layout, algorithm, key id, the signature over the data, and last the global
 * signature. The trusted comment is returned only after both signatures hold.
 */
#include "native/update/minisign.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <vector>

#include "native/core/strict_base64.h"

namespace orvane {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Lines without their end, "\r\n" or "\n".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool ed25519_verify(const MinisignKey& key, const uint8_t* signature, const uint8_t* message,
                    size_t size) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, key.public_key.data(), key.public_key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // The digest argument is null because Ed25519 does its own hashing; the message must then go in
  // whole, in one EVP_DigestVerify call.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // OpenSSL answers 1 for a match, and 0 or a negative value otherwise, so the result must be
  // compared with 1 and not used as a boolean.
  return EVP_DigestVerify(ctx.get(), signature, 64, message, size) == 1;
}

std::optional<std::array<uint8_t, 64>> blake2b512(const uint8_t* data, size_t size) {
  std::array<uint8_t, 64> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest.data(), &length, EVP_blake2b512(), nullptr) != 1 ||
      length != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

Status refused(std::string error) {
  return Status::failure(std::move(error));
}

}  // namespace

std::optional<MinisignKey> parse_minisign_key(std::string_view text) {
  std::vector<std::string_view> lines = lines_of(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // substr(0, n) of a shorter line gives the whole line, so a short line simply fails to match.
  if (lines.size() == 2 && lines[0].substr(0, kUntrustedPrefix.size()) == kUntrustedPrefix) {
    lines.erase(lines.begin());
  }
  if (lines.size() != 1) return std::nullopt;
  const auto bytes = base64_decode_strict(lines[0]);
  // The layout is 2 algorithm bytes, 8 of key id and 32 of public key: 2 + 8 + 32 = 42.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::nullopt;
  }
  MinisignKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.public_key.data(), bytes->data() + 10, 32);
  return key;
}

Result<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file,
                                    const uint8_t* data, size_t size) {
  const std::vector<std::string_view> lines = lines_of(signature_file);
  if (lines.size() < 4 || lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix ||
      lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix) {
    return refused("signature file is malformed");
  }
  // After the four expected lines only blank ones may follow.
  for (size_t i = 4; i < lines.size(); ++i) {
    if (!lines[i].empty()) return refused("signature file is malformed");
  }
  const auto signature = base64_decode_strict(lines[1]);
  // 2 algorithm bytes, 8 of key id and 64 of signature make 74, so the signature itself starts at
  // offset 10.
  if (!signature || signature->size() != 74) return refused("signature is malformed");
  const uint8_t* sig = signature->data() + 10;
  const bool prehashed = (*signature)[0] == 'E' && (*signature)[1] == 'D';
  const bool legacy = (*signature)[0] == 'E' && (*signature)[1] == 'd';
  if (!prehashed && !legacy) return refused("unknown signature algorithm");
  if (std::memcmp(signature->data() + 2, key.key_id.data(), key.key_id.size()) != 0) {
    return refused("signed by another key");
  }

  if (prehashed) {
    const auto digest = blake2b512(data, size);
    if (!digest || !ed25519_verify(key, sig, digest->data(), digest->size())) {
      return refused("signature does not verify");
    }
  } else if (!ed25519_verify(key, sig, data, size)) {
    return refused("signature does not verify");
  }

  const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  const auto global = base64_decode_strict(lines[3]);
  if (!global || global->size() != 64) return refused("global signature is malformed");
  // The signed bytes are the 64 signature bytes without their 10-byte header, then the comment
  // without its prefix. An 11-byte comment gives a 75-byte message.
  std::vector<uint8_t> signed_part(sig, sig + 64);
  signed_part.insert(signed_part.end(), comment.begin(), comment.end());
  if (!ed25519_verify(key, global->data(), signed_part.data(), signed_part.size())) {
    return refused("trusted comment does not verify");
  }
  return std::string(comment);
}

}  // namespace orvane
