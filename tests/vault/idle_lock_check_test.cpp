/*
 * Checks two settings under which idle_lock_check() must leave the vault key in memory, and the
 * exact JSON text of the vault status, member order included.
 */
#include <gtest/gtest.h>

#include <utility>

#include "src/vault/vault_commands.h"
#include "src/vault/vault_state.h"
#include "tests/vault/vault_test_support.h"

namespace orvane {
namespace {

TEST(IdleLockCheck, NeverLocksWithZeroMinutesOrTheLockOff) {
  uint8_t bytes[32] = {7};
  // Each pair switches off one condition alone: zero minutes with the lock on, then one minute
  // with it off.
  for (auto [lock, minutes] : {std::pair{true, 0u}, std::pair{false, 1u}}) {
    testing::write_lock_settings(lock, minutes);
    vault_state_store_key(VaultKey(bytes));
    EXPECT_FALSE(idle_lock_check());
    EXPECT_TRUE(vault_state_has_key());
  }
}

TEST(VaultStatusRecord, MembersInOrder) {
  testing::write_lock_settings(true, 5);
  vault_state_drop_key();
  EXPECT_EQ(
      current_vault_status().dump(),
      R"({"lockEnabled":true,"locked":true,"secureEnclave":false,"biometrics":false,"lockAfterMinutes":5})");
  testing::write_lock_settings(false);
}

}  // namespace
}  // namespace orvane
