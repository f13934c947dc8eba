/*
 * Seals the title and body of a reminder into one line of text and opens it again, and obtains the
 * key for both. Sealing goes from JSON through AES-256-GCM to Base64; opening runs the same steps
 * backwards and gives none at the first that fails. reminder_text_key looks in the secret store
 * first and makes a key only when that yields none. Plain JSON buffers and keys are wiped after
 * use.
 */
#include "native/notify/reminder_text_seal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "native/core/strict_base64.h"
#include "native/keychain/keychain.h"

namespace orvane {
namespace {

constexpr std::string_view kPrefix = "qxn1.";
// Authenticated with each text but not stored in it. Sealing and opening must use the same bytes,
// so changing the label makes existing sealed texts unreadable.
constexpr std::string_view kLabel = "orvane-reminder-text-v1";
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* label_bytes() {
  return reinterpret_cast<const unsigned char*>(kLabel.data());
}

// Returns ciphertext followed by tag. GCM adds no padding, so a 50-byte text gives 66 bytes.
std::optional<std::vector<uint8_t>> seal_bytes(const ReminderTextKey& key, const uint8_t* nonce,
                                               const std::string& plain) {
  Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::vector<uint8_t> out(plain.size() + kTagSize);
  int len = 0;
  int total = 0;
  // GCM takes a 12-byte nonce by default, so no length is set. The label goes in with a null
  // output, which marks it as authenticated data, and has to precede the text.
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, label_bytes(), static_cast<int>(kLabel.size())) !=
          1 ||
      EVP_EncryptUpdate(ctx.get(), out.data(), &len,
                        reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1)
    return std::nullopt;
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
  total += len;
  // The tag exists only after the final step, and lands right behind the ciphertext.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + total) != 1)
    return std::nullopt;
  out.resize(total + kTagSize);
  return out;
}

// Takes `sealed` by value because setting the tag needs a pointer to mutable bytes.
std::optional<std::string> open_bytes(const ReminderTextKey& key, const std::vector<uint8_t>& nonce,
                                      std::vector<uint8_t> sealed) {
  // Must come before the subtraction below, which would wrap for input shorter than a tag. Exactly
  // 16 bytes is an empty text.
  if (nonce.size() != kNonceSize || sealed.size() < kTagSize) return std::nullopt;
  const size_t text_size = sealed.size() - kTagSize;
  Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string out(text_size, '\0');
  int len = 0;
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) !=
          1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, label_bytes(), static_cast<int>(kLabel.size())) !=
          1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                        sealed.data(), static_cast<int>(text_size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, sealed.data() + text_size) !=
          1)
    return std::nullopt;
  int last = 0;
  // The tag is compared here; until this succeeds the decrypted bytes are unverified, so on
  // failure they are wiped and not returned.
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &last) !=
      1) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  return out;
}

std::optional<ReminderTextKey> stored_key() {
  KeychainRead read = keychain_get(kReminderTextKeyAccount);
  // An entry of another length counts as no key, which keeps the copy below within bounds.
  if (read.kind != KeychainReadKind::found || read.value.size() != 32) return std::nullopt;
  ReminderTextKey key;
  std::copy(read.value.data(), read.value.data() + 32, key.bytes.begin());
  return key;
}

}  // namespace

// The declared destructor leaves the struct without a move constructor, so std::move on a key
// copies it; each copy wipes its own bytes.
ReminderTextKey::~ReminderTextKey() {
  OPENSSL_cleanse(bytes.data(), bytes.size());
}

std::optional<std::string> seal_reminder_texts(const ReminderTextKey& key,
                                               const ReminderTexts& texts) {
  uint8_t nonce[kNonceSize];
  // A new nonce for each call, since GCM must not use one twice under the same key.
  if (RAND_bytes(nonce, kNonceSize) != 1) return std::nullopt;
  // dump() throws on invalid UTF-8, so both texts must be valid before they come here.
  std::string plain = nlohmann::json{{"title", texts.title}, {"body", texts.body}}.dump();
  const auto sealed = seal_bytes(key, nonce, plain);
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!sealed) return std::nullopt;
  std::string out(kPrefix);
  base64_append(out, nonce, kNonceSize);
  out += '.';
  base64_append(out, sealed->data(), sealed->size());
  return out;
}

std::optional<ReminderTexts> open_reminder_texts(const ReminderTextKey& key,
                                                 std::string_view sealed) {
  if (!sealed.starts_with(kPrefix)) return std::nullopt;
  // The prefix ends in a dot itself and has to go before the search for the dot between nonce and
  // ciphertext.
  sealed.remove_prefix(kPrefix.size());
  const size_t dot = sealed.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto nonce = base64_decode_strict(sealed.substr(0, dot));
  auto body = base64_decode_strict(sealed.substr(dot + 1));
  if (!nonce || !body) return std::nullopt;
  auto plain = open_bytes(key, *nonce, std::move(*body));
  if (!plain) return std::nullopt;
  // Parses without exceptions; malformed JSON gives a discarded value, which fails the object test
  // below.
  const auto value = nlohmann::json::parse(*plain, nullptr, false);
  OPENSSL_cleanse(plain->data(), plain->size());
  if (!value.is_object()) return std::nullopt;
  const auto title = value.find("title");
  const auto text = value.find("body");
  if (title == value.end() || !title->is_string() || text == value.end() || !text->is_string())
    return std::nullopt;
  return ReminderTexts{title->get<std::string>(), text->get<std::string>()};
}

std::optional<ReminderTextKey> new_reminder_text_key() {
  ReminderTextKey key;
  if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1) return std::nullopt;
  return key;
}

ReminderTextKey reminder_text_key() {
  if (auto key = stored_key()) return std::move(*key);
  // stored_key does not tell why it found nothing, so the kind is read again. An entry of the
  // wrong length reads as found and is therefore not overwritten.
  const KeychainRead read = keychain_get(kReminderTextKeyAccount);
  std::optional<ReminderTextKey> fresh = new_reminder_text_key();
  if (!fresh) fresh.emplace();  // no randomness: an all-zero key, never stored
  // Only a verified absence makes a new stored key; the other process may have made one
  // meanwhile, so the stored one is read back and used.
  if (read.kind == KeychainReadKind::not_found &&
      keychain_set(kReminderTextKeyAccount, fresh->bytes.data(), fresh->bytes.size()).is_ok()) {
    if (auto key = stored_key()) return std::move(*key);
  }
  return std::move(*fresh);
}

}  // namespace orvane
