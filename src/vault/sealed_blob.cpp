/*
 * Seals text into a printable blob with AES-256-GCM and opens it again. Sealing takes a nonce from
 * draw_seal_nonce and writes nonce and ciphertext as text; opening runs in two steps,
 * parse_sealed_blob for the format and open_parsed_blob for decryption. The label is not stored in
 * the blob, so opening needs the same label that sealing was given. The nonce source is the one
 * piece of shared state, guarded by a mutex.
 */
#include "src/vault/sealed_blob.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "native/core/strict_base64.h"
#include "src/session/callback_url.h"  // is_valid_utf8

namespace orvane {
namespace {

constexpr std::string_view kPrefix = "qxs1.";
constexpr size_t kTagSize = 16;

// Frees the context on each early return; OpenSSL also clears the key material it holds.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

std::mutex& nonce_mutex() {
  static std::mutex m;
  return m;
}
// Starts as an empty function, which draw_seal_nonce takes to mean the system source.
NonceSource& nonce_source() {
  static NonceSource source;
  return source;
}

}  // namespace

bool system_nonce(uint8_t* out, size_t size) {
  return getentropy(out, size) == 0;
}

// Nonces must not repeat under one key, since GCM loses both secrecy and authenticity then. On
// false the buffer must not be used for sealing.
bool draw_seal_nonce(SealNonce& nonce) {
  NonceSource source;
  {
    // The source is copied under the lock and called after it is released, so a slow source does
    // not hold up other threads.
    std::lock_guard lock(nonce_mutex());
    source = nonce_source();
  }
  return source ? source(nonce.data(), nonce.size()) : system_nonce(nonce.data(), nonce.size());
}

#if ORVANE_TEST_HOOKS
void set_seal_nonce_source_for_tests(NonceSource source) {
  std::lock_guard lock(nonce_mutex());
  nonce_source() = std::move(source);
}
#endif

Result<std::string> seal_blob(const VaultKey& key, const SealNonce& nonce, std::string_view plain,
                              std::string_view label) {
  const Status failed = Status::failure(StatusCode::seal_failed);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return failed;
  std::vector<uint8_t> sealed(plain.size() + kTagSize);
  int len = 0;
  // The order matters: choose the cipher, set the nonce length, and only then load key and nonce.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSealNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
    return failed;
  // A null output buffer marks these bytes as associated data: authenticated but not encrypted.
  // They must go in before the text.
  if (!label.empty() &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(label.data()),
                        static_cast<int>(label.size())) != 1)
    return failed;
  if (!plain.empty() && EVP_EncryptUpdate(ctx.get(), sealed.data(), &len,
                                          reinterpret_cast<const uint8_t*>(plain.data()),
                                          static_cast<int>(plain.size())) != 1)
    return failed;
  // GCM adds no padding, so the final call writes nothing and the tag, available only after it,
  // lands right behind the ciphertext.
  if (EVP_EncryptFinal_ex(ctx.get(), sealed.data() + plain.size(), &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          sealed.data() + plain.size()) != 1)
    return failed;
  std::string text;
  // The 12-byte nonce takes 16 Base64 characters. A 5-byte text gives 21 sealed bytes, thus 28
  // characters, and a blob of 5 + 16 + 1 + 28 = 50.
  text.reserve(kPrefix.size() + 16 + 1 + (sealed.size() + 2) / 3 * 4);
  text += kPrefix;
  base64_append(text, nonce.data(), nonce.size());
  text += '.';
  base64_append(text, sealed.data(), sealed.size());
  return text;
}

Result<ParsedSealedBlob> parse_sealed_blob(std::string_view blob) {
  if (blob.size() < kPrefix.size() || blob.substr(0, kPrefix.size()) != kPrefix)
    return Status::failure(StatusCode::not_sealed_blob);
  std::string_view rest = blob.substr(kPrefix.size());
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return Status::failure(StatusCode::malformed_sealed_blob);
  auto nonce = base64_decode_strict(rest.substr(0, dot));
  auto sealed = base64_decode_strict(rest.substr(dot + 1));
  // The nonce size must be checked before the copy below, which writes into a fixed 12-byte array.
  if (!nonce || !sealed || nonce->size() != kSealNonceSize)
    return Status::failure(StatusCode::malformed_sealed_blob);
  ParsedSealedBlob parsed;
  std::copy(nonce->begin(), nonce->end(), parsed.nonce.begin());
  parsed.sealed = std::move(*sealed);
  return parsed;
}

Result<std::string> open_parsed_blob(const VaultKey& key, const ParsedSealedBlob& blob,
                                     std::string_view label) {
  const Status failed = Status::failure(StatusCode::open_failed);
  // parse_sealed_blob does not check this length, and the subtraction below would wrap around
  // without it. Exactly 16 bytes is valid and stands for an empty text.
  if (blob.sealed.size() < kTagSize) return failed;
  const size_t text_size = blob.sealed.size() - kTagSize;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return failed;
  std::string plain(text_size, '\0');
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSealNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), blob.nonce.data()) != 1)
    return failed;
  if (!label.empty() &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(label.data()),
                        static_cast<int>(label.size())) != 1)
    return failed;
  if (text_size > 0 && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()), &len,
                                         blob.sealed.data(), static_cast<int>(text_size)) != 1)
    return failed;
  // Decryption has already filled `plain` with unverified bytes; the final call is what checks the
  // tag over label and ciphertext. A wrong key, label or altered byte fails here, and the buffer
  // is wiped before returning.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                          const_cast<uint8_t*>(blob.sealed.data() + text_size)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), nullptr, &len) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return failed;
  }
  // Bytes can be authentic and still not be text, so they are refused with the same open_failed.
  if (!is_valid_utf8(plain)) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return failed;
  }
  return plain;
}

}  // namespace orvane
