// The vault commands over the real secret store (gnome-keyring on the private session bus),
// with the owner check answered by the polkitd mock and sleep and lock signals sent by the
// logind mock, both on the private system bus. Run through
// tests/suites/35-vault-keyring-dbus-xvfb.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <vector>

#include "native/keychain/keychain.h"
#include "native/lock/lock.h"
#include "native/lock/owner_check.h"
#include "native/test_hooks/software_enclave.h"
#include "src/host_base/web_messages.h"
#include "src/vault/lock_flag.h"
#include "src/vault/vault_commands.h"
#include "src/vault/vault_state.h"
#include "tests/vault/service_mocks.h"
#include "tests/vault/vault_test_support.h"

namespace orvane {
namespace {

constexpr const char* kPolkitPath = "/org/freedesktop/PolicyKit1/Authority";

// The action ids our policy file declares, in its order; the mock is told which to allow.
std::vector<std::string> policy_action_ids() {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/data/polkit/" ORVANE_BUNDLE_ID ".policy");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const std::regex action("<action id=\"([^\"]+)\"");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), action); it != std::sregex_iterator();
       ++it)
    ids.push_back((*it)[1].str());
  return ids;
}

bool item_exists(const char* account) {
  return keychain_get(account).kind == KeychainReadKind::found;
}

std::atomic<int> g_reloads{0};

// Stands in for the shell's delivery: counts the page reloads that locking asks for.
void count_reloads(std::string script) {
  if (script == "location.reload()") ++g_reloads;
}

class VaultOwnerChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(polkit_.running());
    keychain_delete(kVaultKeyAccount);
    keychain_delete(kVaultKeyLockedAccount);
    keychain_delete(kVaultLockOnAccount);
    vault_state_drop_key();
    testing::write_lock_settings(false);
    unsetenv("ORVANE_TEST_SOFTWARE_ENCLAVE");
    g_reloads = 0;
    set_page_script_delivery(count_reloads);
    allow(true);
  }
  void TearDown() override {
    set_page_script_delivery(nullptr);
    unsetenv("ORVANE_TEST_SOFTWARE_ENCLAVE");
    std::filesystem::remove_all(testing::vault_test_settings_dir() / "settings.json.tmp");
  }

  void allow(bool yes) { allow_only(yes ? policy_action_ids() : std::vector<std::string>{}); }
  void allow_only(const std::vector<std::string>& ids) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const std::string& id : ids) g_variant_builder_add(&actions, "s", id.c_str());
    ASSERT_TRUE(polkit_.mock_call(kPolkitPath, "SetAllowed", g_variant_new("(as)", &actions)));
  }
  // The next checks answer as if the person closed the dialog.
  void dismiss() {
    ASSERT_TRUE(
        polkit_.mock_call(kPolkitPath, "AddMethod",
                          g_variant_new("(sssss)", "org.freedesktop.PolicyKit1.Authority",
                                        "CheckAuthorization", "(sa{sv})sa{ss}us", "(bba{ss})",
                                        "ret = (False, False, {'polkit.dismissed': 'true'})")));
  }

  testing::SystemMock polkit_{"polkitd", "org.freedesktop.PolicyKit1"};
};

TEST_F(VaultOwnerChecks, PolicyDeclaresTheActionsWeAskFor) {
  EXPECT_EQ(policy_action_ids(),
            (std::vector<std::string>{kUnlockVaultAction, kLockOnAction, kLockOffAction}));
  EXPECT_EQ(owner_check_action(QX_OWNER_UNLOCK), std::string(kUnlockVaultAction));
  EXPECT_EQ(owner_check_action(QX_OWNER_LOCK_ON), std::string(kLockOnAction));
  EXPECT_EQ(owner_check_action(QX_OWNER_LOCK_OFF), std::string(kLockOffAction));
  EXPECT_EQ(owner_check_action(3), nullptr);
}

// Each purpose asks for its own action, so the dialog's message names what is being done.
TEST_F(VaultOwnerChecks, EachChangeAsksForItsOwnAction) {
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
  allow_only({kUnlockVaultAction, kLockOffAction});
  EXPECT_EQ(cmd_vault_set_lock(true, "r").error(), "denied");
  allow_only({kLockOnAction});
  ASSERT_TRUE(cmd_vault_set_lock(true, "r").ok());
  lock_now();
  EXPECT_EQ(cmd_vault_unlock("r").error(), "denied");
  allow_only({kUnlockVaultAction});
  ASSERT_TRUE(cmd_vault_unlock("r").ok());
  EXPECT_EQ(cmd_vault_set_lock(false, "r").error(), "denied");
  allow_only({kLockOffAction});
  EXPECT_TRUE(cmd_vault_set_lock(false, "r").ok());
}

TEST_F(VaultOwnerChecks, LockOnThenLockNowThenUnlockRefusedAndAllowed) {
  ASSERT_TRUE(cmd_vault_seal("first use", "l").ok());  // creates the key with the lock off
  CommandResult on = cmd_vault_set_lock(true, "turn on");
  ASSERT_TRUE(on.ok()) << on.error();
  EXPECT_EQ(
      on.value().dump(),
      R"({"lockEnabled":true,"locked":false,"secureEnclave":false,"biometrics":false,"lockAfterMinutes":15})");
  // Without an enclave the raw key stays, guarded by the owner check.
  EXPECT_TRUE(item_exists(kVaultKeyAccount));
  EXPECT_FALSE(item_exists(kVaultKeyLockedAccount));
  const std::string blob = cmd_vault_seal("secret", "l").value().get<std::string>();

  EXPECT_TRUE(cmd_vault_lock().ok());
  EXPECT_EQ(g_reloads, 1);
  EXPECT_EQ(cmd_vault_status().value()["locked"], true);
  EXPECT_EQ(cmd_vault_open(blob, "l").error(), "locked");

  allow(false);
  EXPECT_EQ(cmd_vault_unlock("unlock").error(), "denied");
  EXPECT_EQ(cmd_vault_status().value()["locked"], true);
  allow(true);
  EXPECT_TRUE(cmd_vault_unlock("unlock").ok());
  EXPECT_EQ(cmd_vault_open(blob, "l").value(), "secret");
  allow(false);
  EXPECT_TRUE(cmd_vault_unlock("again").ok());  // already unlocked: no check at all
}

// The settings file is the user's to edit: no form of it lowers a lock that is on; only the owner
// check turns it off, and then no form of the file raises it again by accident of a default.
TEST_F(VaultOwnerChecks, NoFormOfTheSettingsFileTurnsTheLockOff) {
  const std::filesystem::path file = testing::vault_test_settings_dir() / "settings.json";
  const auto write = [&file](const std::string& text) {
    std::filesystem::remove_all(file);
    std::ofstream(file) << text;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> forms = {
      {"unfinished JSON", [&] { write("{"); }},
      {"lock false", [&] { write(R"({"lock": false})"); }},
      {"deep nesting", [&] { write(std::string(100000, '[')); }},
      {"removed", [&] { std::filesystem::remove_all(file); }},
      {"a folder",
       [&] {
         std::filesystem::remove_all(file);
         std::filesystem::create_directory(file);
       }},
  };
  const std::string blob = cmd_vault_seal("kept", "l").value().get<std::string>();
  ASSERT_TRUE(cmd_vault_set_lock(true, "r").ok());
  lock_now();
  allow(false);
  for (const auto& [name, edit] : forms) {
    SCOPED_TRACE(name);
    edit();
    vault_state_drop_key();
    const Json status = cmd_vault_status().value();
    EXPECT_EQ(status["lockEnabled"], true);
    EXPECT_EQ(status["locked"], true);
    EXPECT_EQ(cmd_vault_open(blob, "l").error(), "locked");
    EXPECT_EQ(cmd_vault_seal("x", "l").error(), "locked");
    EXPECT_EQ(cmd_vault_unlock("r").error(), "denied");
  }
  std::filesystem::remove_all(file);
  allow(true);
  ASSERT_TRUE(cmd_vault_unlock("r").ok());
  ASSERT_TRUE(cmd_vault_set_lock(false, "r").ok());
  EXPECT_FALSE(item_exists(kVaultLockOnAccount));
  std::filesystem::remove_all(file);
  EXPECT_EQ(cmd_vault_status().value()["lockEnabled"], false);
}

// A lock turned on by an earlier version lives in the file alone: the first read keeps it in
// the store, so removing the file afterwards does not lower it.
TEST_F(VaultOwnerChecks, ALockKnownOnlyToTheFileMovesIntoTheStore) {
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
  testing::write_lock_settings(true);
  vault_state_drop_key();
  EXPECT_EQ(cmd_vault_status().value()["locked"], true);
  std::filesystem::remove_all(testing::vault_test_settings_dir() / "settings.json");
  EXPECT_EQ(cmd_vault_status().value()["locked"], true);
  EXPECT_TRUE(item_exists(kVaultLockOnAccount));
}

TEST_F(VaultOwnerChecks, DismissedDialogIsCancelledAndChangesNothing) {
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
  dismiss();
  EXPECT_EQ(cmd_vault_set_lock(true, "r").error(), "cancelled");
  EXPECT_EQ(cmd_vault_status().value()["lockEnabled"], false);
}

TEST_F(VaultOwnerChecks, SameSettingRepliesAtOnceAndLockOffWhileLockedSaysLocked) {
  allow(false);
  CommandResult same = cmd_vault_set_lock(false, "r");
  ASSERT_TRUE(same.ok());  // no check was asked, or it would be denied
  EXPECT_EQ(same.value()["lockEnabled"], false);

  allow(true);
  ASSERT_TRUE(cmd_vault_set_lock(true, "r").ok());
  lock_now();
  EXPECT_EQ(cmd_vault_set_lock(false, "r").error(), "locked");
  allow(false);
  EXPECT_EQ(cmd_vault_set_lock(false, "r").error(), "denied");
}

TEST_F(VaultOwnerChecks, WithLockOffLockingDoesNothing) {
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
  EXPECT_TRUE(cmd_vault_lock().ok());
  on_sleep(1);
  EXPECT_EQ(g_reloads, 0);
  EXPECT_TRUE(vault_state_has_key());
}

TEST_F(VaultOwnerChecks, EnclaveLockKeepsOnlyTheWrappedKey) {
  setenv("ORVANE_TEST_SOFTWARE_ENCLAVE", "1", 1);
  const std::string blob = cmd_vault_seal("kept", "l").value().get<std::string>();
  CommandResult on = cmd_vault_set_lock(true, "r");
  ASSERT_TRUE(on.ok()) << on.error();
  EXPECT_EQ(on.value()["secureEnclave"], true);
  EXPECT_FALSE(item_exists(kVaultKeyAccount));
  EXPECT_TRUE(item_exists(kVaultKeyLockedAccount));

  lock_now();
  allow(false);
  EXPECT_EQ(cmd_vault_unlock("r").error(), "denied");
  allow(true);
  ASSERT_TRUE(cmd_vault_unlock("r").ok());
  EXPECT_EQ(cmd_vault_open(blob, "l").value(), "kept");

  // And off again: the raw key comes back, the wrapped one goes.
  ASSERT_TRUE(cmd_vault_set_lock(false, "r").ok());
  EXPECT_TRUE(item_exists(kVaultKeyAccount));
  EXPECT_FALSE(item_exists(kVaultKeyLockedAccount));
}

TEST_F(VaultOwnerChecks, EnclaveLockCancelledAtTheCheckLeavesOnlyTheRawKey) {
  setenv("ORVANE_TEST_SOFTWARE_ENCLAVE", "1", 1);
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
  dismiss();
  EXPECT_EQ(cmd_vault_set_lock(true, "r").error(), "cancelled");
  EXPECT_TRUE(item_exists(kVaultKeyAccount));
  EXPECT_FALSE(item_exists(kVaultKeyLockedAccount));
  EXPECT_EQ(cmd_vault_status().value()["lockEnabled"], false);
}

TEST_F(VaultOwnerChecks, EnclaveLockWhoseSettingCannotBeSavedRestoresTheRawKey) {
  setenv("ORVANE_TEST_SOFTWARE_ENCLAVE", "1", 1);
  const std::string blob = cmd_vault_seal("still readable", "l").value().get<std::string>();
  // A folder where the temporary file must go makes every save fail.
  std::filesystem::create_directories(testing::vault_test_settings_dir() / "settings.json.tmp");
  EXPECT_EQ(cmd_vault_set_lock(true, "r").error(), "settings write failed");
  EXPECT_TRUE(item_exists(kVaultKeyAccount));
  EXPECT_FALSE(item_exists(kVaultKeyLockedAccount));
  vault_state_drop_key();  // as after a restart
  EXPECT_EQ(cmd_vault_open(blob, "l").value(), "still readable");
}

TEST_F(VaultOwnerChecks, ConcurrentLockChangesAreSerialised) {
  setenv("ORVANE_TEST_SOFTWARE_ENCLAVE", "1", 1);
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
  CommandResult a, b;
  std::thread first([&] { a = cmd_vault_set_lock(true, "r"); });
  std::thread second([&] { b = cmd_vault_set_lock(true, "r"); });
  first.join();
  second.join();
  ASSERT_TRUE(a.ok() && b.ok()) << a.error() << " " << b.error();
  // One of them turned the lock on, the other saw it on: exactly one wrapped key, no raw key.
  EXPECT_FALSE(item_exists(kVaultKeyAccount));
  EXPECT_TRUE(item_exists(kVaultKeyLockedAccount));
}

TEST_F(VaultOwnerChecks, EraseDropsEverythingAndOldBlobsNoLongerOpen) {
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
  const std::string blob = cmd_vault_seal("old", "l").value().get<std::string>();
  ASSERT_TRUE(cmd_vault_set_lock(true, "r").ok());
  ASSERT_TRUE(cmd_vault_erase().ok());
  EXPECT_FALSE(item_exists(kVaultKeyAccount));
  CommandResult status = cmd_vault_status();
  EXPECT_EQ(status.value()["lockEnabled"], false);
  EXPECT_EQ(status.value()["locked"], false);
  EXPECT_EQ(cmd_vault_open(blob, "l").error(), "open failed");  // a new key was made
  EXPECT_TRUE(item_exists(kVaultKeyAccount));
}

TEST_F(VaultOwnerChecks, DamagedKeyFailsEveryUse) {
  const std::string short_key(16, 'k');
  keychain_set(kVaultKeyAccount, reinterpret_cast<const uint8_t*>(short_key.data()),
               short_key.size());
  EXPECT_EQ(cmd_vault_seal("x", "l").error(), "vault key damaged");
  EXPECT_EQ(cmd_vault_unlock("r").error(), "vault key damaged");
}

TEST_F(VaultOwnerChecks, WrappedKeyAloneIsNeverReplacedByANewKey) {
  const std::string wrapped(120, 'w');
  keychain_set(kVaultKeyLockedAccount, reinterpret_cast<const uint8_t*>(wrapped.data()),
               wrapped.size());
  EXPECT_EQ(cmd_vault_seal("x", "l").error(), "locked");
  EXPECT_FALSE(item_exists(kVaultKeyAccount));
}

// Sleep and lock signals from the logind mock, and the screen saver's signal on the session bus.
class SleepWatcher : public VaultOwnerChecks {
 protected:
  void SetUp() override {
    VaultOwnerChecks::SetUp();
    if (!logind_) logind_ = new testing::SystemMock("logind", "org.freedesktop.login1");
    ASSERT_TRUE(logind_->running());
    static bool watching = false;
    if (!watching) {
      ASSERT_TRUE(logind_->mock_call("/org/freedesktop/login1", "AddSession",
                                     g_variant_new("(ssusb)", "c1", "seat0", 0u, "tester", TRUE)));
      ASSERT_TRUE(logind_->mock_call(
          "/org/freedesktop/login1", "AddMethod",
          g_variant_new("(sssss)", "org.freedesktop.login1.Manager", "GetSessionByPID", "u", "o",
                        "ret = '/org/freedesktop/login1/session/c1'")));
      qx_watch_sleep(on_sleep);
      // The bus shows no subscription it holds: room for them, stretched like every wait.
      testing::spin_quietly(orvane::testing::scaled(std::chrono::milliseconds(500)));
      watching = true;
    }
    ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
    ASSERT_TRUE(cmd_vault_set_lock(true, "r").ok());
  }
  void emit(const char* path, const char* interface, const char* name, GVariant* args) {
    ASSERT_TRUE(logind_->mock_call(path, "EmitSignal",
                                   g_variant_new("(sss@av)", interface, name, "b", args)));
  }
  bool locked_and_reloaded() {
    return testing::spin_until([] { return !vault_state_has_key() && g_reloads == 1; });
  }

  // Outlives the tests (never freed): the watcher stays subscribed to it for the process.
  static testing::SystemMock* logind_;
};
testing::SystemMock* SleepWatcher::logind_ = nullptr;

GVariant* one_bool(bool b) {
  GVariant* v = g_variant_new_variant(g_variant_new_boolean(b));
  return g_variant_new_array(G_VARIANT_TYPE_VARIANT, &v, 1);
}

TEST_F(SleepWatcher, PrepareForSleepLocksAndReloads) {
  emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
       one_bool(false));
  testing::spin_quietly(std::chrono::milliseconds(300));  // waking up is no reason to lock
  EXPECT_TRUE(vault_state_has_key());
  emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
       one_bool(true));
  EXPECT_TRUE(locked_and_reloaded());
}

TEST_F(SleepWatcher, SessionLockLocks) {
  ASSERT_TRUE(
      logind_->mock_call("/org/freedesktop/login1/session/c1", "EmitSignal",
                         g_variant_new("(sss@av)", "org.freedesktop.login1.Session", "Lock", "",
                                       g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0))));
  EXPECT_TRUE(locked_and_reloaded());
}

TEST_F(SleepWatcher, SessionTurningInactiveLocks) {
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", "Active", g_variant_new_boolean(FALSE));
  ASSERT_TRUE(
      logind_->mock_call("/org/freedesktop/login1/session/c1", "UpdateProperties",
                         g_variant_new("(sa{sv})", "org.freedesktop.login1.Session", &changed)));
  EXPECT_TRUE(locked_and_reloaded());
}

TEST_F(SleepWatcher, ScreenSaverActivatingLocks) {
  for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
    g_reloads = 0;
    ASSERT_TRUE(cmd_vault_unlock("r").ok());
    g_dbus_connection_emit_signal(testing::bus(G_BUS_TYPE_SESSION), nullptr,
                                  "/org/freedesktop/ScreenSaver", interface, "ActiveChanged",
                                  g_variant_new("(b)", TRUE), nullptr);
    EXPECT_TRUE(locked_and_reloaded()) << interface;
  }
}

}  // namespace
}  // namespace orvane
