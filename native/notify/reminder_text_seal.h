#pragma once
// The texts of pending reminders lie sealed in notifications.json: AES-256-GCM under a key of
// their own, kept in the secret store as "reminder-text-key", which the application and its
// background mode both read (the vault key stays out of the background mode). Sealed text:
// "qxn1." + Base64(12-byte nonce) + "." + Base64(ciphertext || 16-byte tag). Any thread; the
// key read blocks on the secret store.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr const char* kReminderTextKeyAccount = "reminder-text-key";

struct ReminderTextKey {
  std::array<uint8_t, 32> bytes{};
  ~ReminderTextKey();
};

struct ReminderTexts {
  std::string title;
  std::string body;
};

// The sealed form of both texts; none when sealing failed.
std::optional<std::string> seal_reminder_texts(const ReminderTextKey& key,
                                               const ReminderTexts& texts);
// Both texts; none when the text is not sealed by this key or is damaged.
std::optional<ReminderTexts> open_reminder_texts(const ReminderTextKey& key,
                                                 std::string_view sealed);

// A fresh random key; none when the system gave no randomness.
std::optional<ReminderTextKey> new_reminder_text_key();
// The key in the secret store, made and stored when there is none. When the store cannot be
// reached, a key for this process alone: what it seals opens here only, and the next start
// writes the texts again from the reminder store.
ReminderTextKey reminder_text_key();

}  // namespace orvane
