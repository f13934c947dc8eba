/*
 * Wraps a 32-byte key for a fresh P-256 key pair and unwraps it again, all in process memory
 * through OpenSSL. Wrapping agrees on a secret between that pair and a second, ephemeral one,
 * derives an AES-256-GCM key from it and seals the caller's key. The first pair's private key
 * travels in the output, sealed under a random device secret that lives only in this process.
 * Unwrapping goes the other way: device secret, private key, agreement, key. A wrap therefore
 * opens only in the process that made it, and only until the next reset.
 */
#include "native/test_hooks/software_enclave.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace orvane {
namespace {

// In bytes. Sealing adds 28 to the plaintext, so a 32-byte key becomes a 60-byte box.
constexpr size_t kNonce = 12, kTag = 16, kKey = 32;

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Holds secret bytes and clears them on every way out, early returns included. OPENSSL_cleanse is
// used because a plain memset before freeing may be optimised away. Only the final buffer is
// cleared, so size it once rather than growing it with secrets inside.
struct Wiped {
  std::vector<uint8_t> bytes;
  explicit Wiped(size_t n = 0) : bytes(n) {}
  ~Wiped() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// Guards the secret and its flag together.
std::mutex g_secret_mutex;
std::array<uint8_t, kKey> g_device_secret;
bool g_secret_made = false;

// Makes the secret on first use and hands out a copy, so a reset on another thread can't change it
// halfway through a seal. `out` needs room for 32 bytes.
void device_secret(uint8_t* out) {
  std::lock_guard lock(g_secret_mutex);
  if (!g_secret_made) {
    RAND_bytes(g_device_secret.data(), kKey);
    g_secret_made = true;
  }
  std::memcpy(out, g_device_secret.data(), kKey);
}

// nonce | ciphertext | tag, no associated data.
bool gcm_seal(const uint8_t* key, const uint8_t* plain, size_t size, std::vector<uint8_t>& out) {
  // GCM ciphertext is as long as its plaintext, so every offset is known beforehand: for 32 bytes,
  // nonce at 0, ciphertext at 12, tag at 44. The final call writes no data and only makes the tag
  // available.
  out.assign(kNonce + size + kTag, 0);
  // A new nonce for each seal, because the device secret seals many private keys and GCM breaks
  // when a nonce repeats under one key.
  if (RAND_bytes(out.data(), kNonce) != 1) return false;
  Cipher ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, out.data()) == 1 &&
         EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &len, plain, static_cast<int>(size)) ==
             1 &&
         EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + size, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out.data() + kNonce + size) ==
             1;
}

// Reads the layout gcm_seal writes. The length check comes first, since the unsigned subtraction
// after it would wrap on a shorter box.
bool gcm_open(const uint8_t* key, const uint8_t* box, size_t size, std::vector<uint8_t>& out) {
  if (size < kNonce + kTag) return false;
  const size_t text = size - kNonce - kTag;
  out.assign(text, 0);
  Cipher ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // Copied because the ctrl call takes a non-const pointer.
  std::array<uint8_t, kTag> tag;
  std::memcpy(tag.data(), box + kNonce + text, kTag);
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, box) == 1 &&
      EVP_DecryptUpdate(ctx.get(), out.data(), &len, box + kNonce, static_cast<int>(text)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), nullptr, &len) == 1;
  // Decryption writes plaintext before the final call has checked the tag, so unauthenticated
  // bytes are wiped and never reach the caller.
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    out.clear();
  }
  return ok;
}

Pkey new_p256() {
  return Pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

// Reads exactly kWrappedPublicKeySize bytes from `point`; the caller must hold that many. Gives
// null when OpenSSL rejects them.
Pkey public_from_x963(const uint8_t* point) {
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("prime256v1"),
                                       0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<uint8_t*>(point),
                                        kWrappedPublicKeySize),
      OSSL_PARAM_construct_end()};
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
    return nullptr;
  return Pkey(key);
}

// HKDF-SHA256(empty salt, info = the vault-wrap label) over the P-256 shared secret.
bool wrapping_key(EVP_PKEY* mine, EVP_PKEY* peer, uint8_t* out) {
  // Wrapping passes the ephemeral private key and the enclave public one, unwrapping the reverse
  // pair; Diffie-Hellman gives both the same secret.
  PkeyCtx derive(EVP_PKEY_CTX_new(mine, nullptr));
  Wiped shared(kKey);
  size_t shared_len = shared.bytes.size();
  if (!derive || EVP_PKEY_derive_init(derive.get()) != 1 ||
      EVP_PKEY_derive_set_peer(derive.get(), peer) != 1 ||
      EVP_PKEY_derive(derive.get(), shared.bytes.data(), &shared_len) != 1 || shared_len != kKey)
    return false;
  PkeyCtx hkdf(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  size_t out_len = kKey;
  // The label goes in without its terminating zero. Changing it changes the derived key, and
  // existing wraps stop opening.
  return hkdf && EVP_PKEY_derive_init(hkdf.get()) == 1 &&
         EVP_PKEY_CTX_set_hkdf_md(hkdf.get(), EVP_sha256()) == 1 &&
         EVP_PKEY_CTX_set1_hkdf_key(hkdf.get(), shared.bytes.data(), static_cast<int>(kKey)) == 1 &&
         EVP_PKEY_CTX_add1_hkdf_info(hkdf.get(),
                                     reinterpret_cast<const unsigned char*>(kVaultWrapLabel),
                                     static_cast<int>(sizeof(kVaultWrapLabel) - 1)) == 1 &&
         EVP_PKEY_derive(hkdf.get(), out, &out_len) == 1 && out_len == kKey;
}

}  // namespace

// Only the exact value "1" turns it on.
bool software_enclave_enabled() {
  const char* v = std::getenv("ORVANE_TEST_SOFTWARE_ENCLAVE");
  return v && std::strcmp(v, "1") == 0;
}

// Replaces the secret, so earlier wraps fail at the first gcm_open of an unwrap. The flag keeps
// device_secret from drawing another when reset comes before first use.
void software_enclave_reset() {
  std::lock_guard lock(g_secret_mutex);
  RAND_bytes(g_device_secret.data(), kKey);
  g_secret_made = true;
}

// Answers 0 on success and 1 on failure. `out` is touched only after every step has succeeded.
int32_t software_enclave_wrap(const uint8_t* key, size_t size, std::vector<uint8_t>& out) {
  if (!key || size != kKey) return 1;
  // The enclave private key survives only in sealed form; the ephemeral one is dropped on return,
  // leaving just its public point in the output.
  Pkey enclave = new_p256(), ephemeral = new_p256();
  if (!enclave || !ephemeral) return 1;
  std::array<uint8_t, kWrappedPublicKeySize> enclave_pub{}, ephemeral_pub{};
  size_t pub_len = 0;
  if (EVP_PKEY_get_octet_string_param(ephemeral.get(), OSSL_PKEY_PARAM_PUB_KEY,
                                      ephemeral_pub.data(), ephemeral_pub.size(), &pub_len) != 1 ||
      pub_len != kWrappedPublicKeySize)
    return 1;
  if (EVP_PKEY_get_octet_string_param(enclave.get(), OSSL_PKEY_PARAM_PUB_KEY, enclave_pub.data(),
                                      enclave_pub.size(), &pub_len) != 1)
    return 1;
  Pkey enclave_public = public_from_x963(enclave_pub.data());
  Wiped wrap_key(kKey);
  if (!enclave_public ||
      !wrapping_key(ephemeral.get(), enclave_public.get(), wrap_key.bytes.data()))
    return 1;
  std::vector<uint8_t> box;
  if (!gcm_seal(wrap_key.bytes.data(), key, size, box) || box.size() != kWrappedBoxSize) return 1;

  // The "enclave key data": the private key, sealed under the device secret.
  unsigned char* der = nullptr;
  // With a null `der`, OpenSSL allocates the buffer and we own it. It holds the bare private key,
  // so it is cleared and freed before the seal's result is looked at.
  const int der_len = i2d_PrivateKey(enclave.get(), &der);
  if (der_len <= 0) return 1;
  Wiped secret(kKey);
  device_secret(secret.bytes.data());
  std::vector<uint8_t> enclave_data;
  const bool sealed =
      gcm_seal(secret.bytes.data(), der, static_cast<size_t>(der_len), enclave_data);
  OPENSSL_clear_free(der, static_cast<size_t>(der_len));
  if (!sealed) return 1;

  // Big-endian length: 300 would be written 00 00 01 2C. Only the sealed private key needs one, as
  // the public point and box that follow have fixed sizes.
  const uint32_t l = static_cast<uint32_t>(enclave_data.size());
  out.clear();
  out.push_back(static_cast<uint8_t>(l >> 24));
  out.push_back(static_cast<uint8_t>(l >> 16));
  out.push_back(static_cast<uint8_t>(l >> 8));
  out.push_back(static_cast<uint8_t>(l));
  out.insert(out.end(), enclave_data.begin(), enclave_data.end());
  out.insert(out.end(), ephemeral_pub.begin(), ephemeral_pub.end());
  out.insert(out.end(), box.begin(), box.end());
  return 0;
}

// Takes the wrap already split into its parts. Each GCM tag must match, so an altered private key
// or box gives 1 instead of a wrong key.
int32_t software_enclave_unwrap(const WrappedKeyParts& parts, std::vector<uint8_t>& out) {
  Wiped secret(kKey);
  device_secret(secret.bytes.data());
  Wiped der;
  if (!gcm_open(secret.bytes.data(), parts.enclave_key, parts.enclave_key_size, der.bytes))
    return 1;
  // d2i moves the pointer it is given, hence a separate one.
  const unsigned char* p = der.bytes.data();
  Pkey enclave(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.bytes.size())));
  Pkey ephemeral = public_from_x963(parts.public_key);
  Wiped wrap_key(kKey);
  if (!enclave || !ephemeral ||
      !wrapping_key(enclave.get(), ephemeral.get(), wrap_key.bytes.data()))
    return 1;
  if (parts.box_size < kNonce + kTag) return 1;
  return gcm_open(wrap_key.bytes.data(), parts.box, parts.box_size, out) ? 0 : 1;
}

}  // namespace orvane
