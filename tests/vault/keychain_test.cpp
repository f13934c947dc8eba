// The secret-store layer against a real gnome-keyring on a private session bus (Keyring.*,
// LockedCollection.*, each in its own bus) and against a bus with no Secret Service at all
// (NoSecretService.*). Run through tests/suites/35-vault-keyring-dbus-xvfb.sh.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <string>

#include "native/keychain/keychain.h"
#include "src/vault/vault_commands.h"
#include "src/vault/vault_state.h"
#include "tests/vault/service_mocks.h"
#include "tests/vault/vault_test_support.h"

namespace orvane {
namespace {

std::string text_of(const KeychainRead& r) {
  return std::string(r.value.bytes().begin(), r.value.bytes().end());
}

int items_for(const std::string& account) {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"),
                      const_cast<char*>(ORVANE_BUNDLE_ID));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  GList* items =
      secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
  const int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  g_object_unref(service);
  g_hash_table_unref(attributes);
  return count;
}

void set_text(const std::string& account, const std::string& value) {
  ASSERT_TRUE(
      keychain_set(account, reinterpret_cast<const uint8_t*>(value.data()), value.size()).is_ok());
}

class Keyring : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* a : {"probe", kVaultKeyAccount, kVaultKeyLockedAccount}) keychain_delete(a);
  }
};

TEST_F(Keyring, SetTwiceLeavesOneItemWithTheSecondValue) {
  set_text("probe", "first");
  set_text("probe", "second");
  KeychainRead r = keychain_get("probe");
  ASSERT_EQ(r.kind, KeychainReadKind::found);
  EXPECT_EQ(text_of(r), "second");
  EXPECT_EQ(items_for("probe"), 1);
}

TEST_F(Keyring, ZeroByteValueReadsBackAsEmptyNotMissing) {
  set_text("probe", "");
  KeychainRead r = keychain_get("probe");
  EXPECT_EQ(r.kind, KeychainReadKind::found);
  EXPECT_TRUE(r.value.empty());
}

TEST_F(Keyring, BinaryValuesKeepEveryByte) {
  const std::string bytes("\x00\x01\xff\x80\x00", 5);
  set_text("probe", bytes);
  EXPECT_EQ(text_of(keychain_get("probe")), bytes);
}

TEST_F(Keyring, MissingItemReadsAsNotFoundAndDeletesSilently) {
  EXPECT_EQ(keychain_get("probe").kind, KeychainReadKind::not_found);
  keychain_delete("probe");
  set_text("probe", "x");
  keychain_delete("probe");
  EXPECT_EQ(keychain_get("probe").kind, KeychainReadKind::not_found);
  EXPECT_EQ(items_for("probe"), 0);
}

TEST_F(Keyring, AccountsAreSeparateItems) {
  set_text("probe", "a");
  set_text(kVaultKeyAccount, std::string(32, 'k'));
  EXPECT_EQ(text_of(keychain_get("probe")), "a");
  EXPECT_EQ(keychain_get(kVaultKeyAccount).value.size(), 32u);
}

// Locks the default collection through the Secret Service's own Lock call.
bool lock_default_collection() {
  GDBusConnection* session = testing::bus(G_BUS_TYPE_SESSION);
  GVariant* alias = g_dbus_connection_call_sync(
      session, "org.freedesktop.secrets", "/org/freedesktop/secrets",
      "org.freedesktop.Secret.Service", "ReadAlias", g_variant_new("(s)", "default"),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!alias) return false;
  const gchar* path = nullptr;
  g_variant_get(alias, "(&o)", &path);
  const gchar* objects[] = {path, nullptr};
  GVariant* locked = g_dbus_connection_call_sync(
      session, "org.freedesktop.secrets", "/org/freedesktop/secrets",
      "org.freedesktop.Secret.Service", "Lock", g_variant_new("(^ao)", objects), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  g_variant_unref(alias);
  if (!locked) return false;
  g_variant_unref(locked);
  return true;
}

// Leaves the collection locked: its own bus and daemon (the locked state cannot be undone
// without a prompt).
TEST(LockedCollection, IsAnErrorAfterThreeReadsNeverNotFound) {
  testing::write_lock_settings(false);
  set_text("probe", "x");
  ASSERT_TRUE(lock_default_collection());
  const auto start = std::chrono::steady_clock::now();
  KeychainRead present = keychain_get("probe");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(present.kind, KeychainReadKind::error);
  EXPECT_EQ(present.status, kKeychainLocked);
  // Two retries, 150 ms apart, on this thread.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  // An item that is not there is not "not found" either: the collection may be hiding it.
  EXPECT_EQ(keychain_get(kVaultKeyAccount).kind, KeychainReadKind::error);
  EXPECT_EQ(keychain_set("probe", nullptr, 0).text(), "keychain write failed");
  // So no vault key is made beside records that a locked store may still hold the key for.
  vault_state_drop_key();
  EXPECT_EQ(cmd_vault_unlock("r").error(), "keychain_unavailable");
  EXPECT_EQ(cmd_vault_seal("x", "l").error(), "keychain_unavailable");
}

TEST(NoSecretService, VaultUnlockAnswersKeychainUnavailable) {
  testing::write_lock_settings(false);
  vault_state_drop_key();
  EXPECT_EQ(keychain_get(kVaultKeyAccount).kind, KeychainReadKind::error);
  EXPECT_EQ(cmd_vault_unlock("r").error(), "keychain_unavailable");
  EXPECT_EQ(cmd_vault_seal("x", "l").error(), "keychain_unavailable");
  EXPECT_EQ(keychain_set("probe", reinterpret_cast<const uint8_t*>("x"), 1).text(),
            "keychain write failed");
}

}  // namespace
}  // namespace orvane
