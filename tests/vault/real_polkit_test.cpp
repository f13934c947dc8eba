// The lock's three owner checks (unlock, lock on, lock off) against the real polkitd, with the
// test authentication agent (tests/vault/polkit_test_agent.py) answering as each case asks, and
// the real secret store under the vault. Run as a user other than root (polkit lets root do
// anything unasked) through tests/suites/38-vault-polkitd.sh, once before the per-user install
// put the policy where polkitd reads it and once after.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "native/keychain/keychain.h"
#include "native/lock/owner_check.h"
#include "src/vault/lock_flag.h"
#include "src/vault/vault_commands.h"
#include "src/vault/vault_state.h"
#include "tests/vault/service_mocks.h"
#include "tests/vault/vault_test_support.h"

namespace orvane {
namespace {

using Asked = std::vector<std::pair<std::string, std::string>>;

// The English message our policy file gives an action: what polkit hands the agent to show.
std::string policy_message(const std::string& action) {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/data/polkit/" ORVANE_BUNDLE_ID ".policy");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  const std::string s = text.str();
  const std::regex message("<action id=\"" + action + "\">[\\s\\S]*?<message>([^<]*)</message>");
  return std::regex_search(s, m, message) ? m[1].str() : std::string();
}

// A call to the test agent on the system bus; it serves the process that calls.
GVariant* agent_call(const char* method, GVariant* args, const char* reply_type) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      testing::bus(G_BUS_TYPE_SYSTEM), "app.orvane.test.PolkitAgent",
      "/app/orvane/test/PolkitAgent", "app.orvane.test.PolkitAgent", method, args,
      G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (!reply) {
    ADD_FAILURE() << "agent " << method << ": " << (error ? error->message : "?");
    g_clear_error(&error);
  }
  return reply;
}

// "yes", "no", "dismiss", or "none" (no agent at all).
void agent_answers(const char* answer) {
  if (GVariant* r = agent_call("Serve", g_variant_new("(s)", answer), "()")) g_variant_unref(r);
}

Asked agent_was_asked() {
  Asked asked;
  GVariant* r = agent_call("Asked", nullptr, "(a(ss))");
  if (!r) return asked;
  GVariantIter* it = nullptr;
  const gchar *action = nullptr, *message = nullptr;
  g_variant_get(r, "(a(ss))", &it);
  while (g_variant_iter_next(it, "(&s&s)", &action, &message)) asked.emplace_back(action, message);
  g_variant_iter_free(it);
  g_variant_unref(r);
  return asked;
}

// The key made with the lock off, so each check starts from the state it guards.
void key_made_with_lock_off() {
  keychain_delete(kVaultKeyAccount);
  keychain_delete(kVaultKeyLockedAccount);
  keychain_delete(kVaultLockOnAccount);
  vault_state_drop_key();
  testing::write_lock_settings(false);
  ASSERT_TRUE(cmd_vault_seal("x", "l").ok());
}

struct Check {
  const char* name;
  const char* action;
  std::function<void()> prepare;
  std::function<CommandResult()> run;
  // The lock setting and whether the vault is locked, before the check and after it passed.
  bool lock_before, locked_before, lock_after;
};

const std::vector<Check>& the_three_checks() {
  static const std::vector<Check> checks = {
      {"lock on", kLockOnAction, [] { key_made_with_lock_off(); },
       [] { return cmd_vault_set_lock(true, "r"); }, false, false, true},
      {"unlock", kUnlockVaultAction,
       [] {
         key_made_with_lock_off();
         testing::write_lock_settings(true);
         vault_state_drop_key();
       },
       [] { return cmd_vault_unlock("r"); }, true, true, true},
      {"lock off", kLockOffAction,
       [] {
         key_made_with_lock_off();
         testing::write_lock_settings(true);  // and the key still in memory: unlocked
       },
       [] { return cmd_vault_set_lock(false, "r"); }, true, false, false},
  };
  return checks;
}

void expect_state(const char* when, const Check& check, bool lock, bool locked) {
  const Json status = cmd_vault_status().value();
  EXPECT_EQ(status["lockEnabled"], lock) << check.name << ", " << when;
  EXPECT_EQ(status["locked"], locked) << check.name << ", " << when;
}

// Run before the policy is installed: polkitd knows none of our actions, and refuses all three
// checks without bringing them to the agent.
TEST(RealPolkit, WithoutItsPolicyEveryCheckIsRefused) {
  agent_answers("yes");
  agent_was_asked();
  for (const Check& check : the_three_checks()) {
    check.prepare();
    EXPECT_EQ(check.run().error(), "denied") << check.name;
    expect_state("refused", check, check.lock_before, check.locked_before);
  }
  EXPECT_EQ(agent_was_asked(), Asked{});
}

// Run after the install: each check asks for its own action with the policy's message, passes
// on a yes, and changes nothing on a failed password, a closed dialog or no agent at all.
TEST(RealPolkit, TheThreeChecksAnswerAsTheAgentDoes) {
  const struct {
    const char* answer;
    const char* error;  // "" = the check passed
    bool reaches_agent;
  } answers[] = {
      {"no", "denied", true},
      {"dismiss", "cancelled", true},
      {"none", "denied", false},
      {"yes", "", true},
  };
  for (const Check& check : the_three_checks()) {
    const std::string message = policy_message(check.action);
    ASSERT_FALSE(message.empty()) << check.action;
    for (const auto& a : answers) {
      SCOPED_TRACE(std::string(check.name) + ", agent answers " + a.answer);
      check.prepare();
      agent_answers(a.answer);
      agent_was_asked();
      const CommandResult result = check.run();
      EXPECT_EQ(result.error(), a.error);
      const Asked expected = a.reaches_agent ? Asked{{check.action, message}} : Asked{};
      EXPECT_EQ(agent_was_asked(), expected);
      if (result.ok())
        expect_state("passed", check, check.lock_after, false);
      else
        expect_state("refused", check, check.lock_before, check.locked_before);
    }
  }
}

}  // namespace
}  // namespace orvane
