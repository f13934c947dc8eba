// The idle lock against a real X server's idle time (Xvfb, run by
// tests/suites/35-vault-keyring-dbus-xvfb.sh): with lockAfterMinutes 1 the vault locks after a
// minute without input, and stays unlocked while the pointer keeps moving. Each takes a little over
// a minute; the suite runs both at once on two servers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "native/lock/lock.h"
#include "src/vault/vault_commands.h"
#include "src/vault/vault_state.h"
#include "tests/time_scale.h"
#include "tests/vault/vault_test_support.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
constexpr auto kCheckEvery = 2s;

void move_pointer(int step) {
  const std::string command = "xdotool mousemove " + std::to_string(100 + (step % 2) * 50) + " 100";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

class IdleLock : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_lock_settings(true, 1);
    uint8_t bytes[32] = {7};
    vault_state_store_key(VaultKey(bytes));
    move_pointer(0);  // the idle time now counts from here, not from the server's start
    ASSERT_FALSE(std::isnan(qx_idle_seconds()));
  }
};

TEST_F(IdleLock, LocksWithoutInput) {
  const auto start = std::chrono::steady_clock::now();
  bool locked = false;
  while (!locked && std::chrono::steady_clock::now() - start < orvane::testing::scaled(100s)) {
    std::this_thread::sleep_for(kCheckEvery);
    const double idle = qx_idle_seconds();
    locked = idle_lock_check();
    if (locked) {
      EXPECT_GE(idle, 59.0);  // never before the minute is (nearly) up
    }
  }
  EXPECT_TRUE(locked);
  EXPECT_FALSE(vault_state_has_key());
}

TEST_F(IdleLock, StaysUnlockedWhilePointerMoves) {
  const auto start = std::chrono::steady_clock::now();
  for (int step = 1; std::chrono::steady_clock::now() - start < 70s; ++step) {
    std::this_thread::sleep_for(kCheckEvery);
    move_pointer(step);
    EXPECT_FALSE(idle_lock_check());
  }
  EXPECT_TRUE(vault_state_has_key());
}

}  // namespace
}  // namespace orvane
