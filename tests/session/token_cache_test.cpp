// The access-token cache: lifetimes and margin on an injected clock, concurrent callers, and
// refreshes that race a sign-out or a newer sign-in.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/session/session_fixture.h"
#include "tests/time_scale.h"

namespace orvane {
namespace {

using testing::SessionHarness;

class TokenCacheTest : public testing::StandInSuite {
 protected:
  void SetUp() override {
    StandInSuite::SetUp();
    if (HasFatalFailure()) return;
    harness_ = std::make_unique<SessionHarness>(*service_);
  }
  SessionContext& ctx() { return *harness_->ctx; }
  size_t refreshes() { return service_->requests_to("/v1/mac/refresh").size(); }
  // Runs a refresh on a thread of its own and `between` on this one while that refresh holds its
  // stored session but has not sent yet, so its answer always meets what `between` did. Ordered
  // by the gate, not by a delay: a slow machine cannot let the answer overtake `between`.
  CommandResult refresh_around(const std::function<void()>& between) {
    struct Gate {
      std::atomic<bool> armed{true};
      std::promise<void> reached, released;
    };
    auto gate = std::make_shared<Gate>();
    auto real = ctx().deps.make_client;
    ctx().deps.make_client = [real, gate] {
      if (gate->armed.exchange(false)) {
        gate->reached.set_value();
        gate->released.get_future().wait();
      }
      return real();
    };
    CommandResult in_flight;
    std::thread refresh([&] { in_flight = session_access_token(ctx(), false); });
    const bool reached =
        gate->reached.get_future().wait_for(orvane::testing::scaled(std::chrono::seconds(10))) ==
        std::future_status::ready;
    EXPECT_TRUE(reached) << "the refresh never asked for its client";
    if (reached) between();
    gate->armed = false;
    gate->released.set_value();
    refresh.join();
    ctx().deps.make_client = real;
    return in_flight;
  }
  std::string token(bool force = false) {
    const CommandResult result = session_access_token(ctx(), force);
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? result.value().get<std::string>() : "";
  }

  std::unique_ptr<SessionHarness> harness_;
};

TEST_F(TokenCacheTest, LifetimeDecidesHowLongTheTokenIsServedFromTheCache) {
  struct Case {
    uint64_t expires_in;
    long long served_for;  // seconds after caching during which no refresh happens
  };
  for (const Case c :
       {Case{30, 0}, Case{120, 0}, Case{121, 1}, Case{900, 780}, Case{86'400, 3'480}}) {
    SetUp();
    service_->set("mac.expiresIn", c.expires_in);
    ASSERT_TRUE(session_sign_in(ctx()).ok());  // caches the first token at second 0
    if (c.served_for > 0) {
      harness_->clock->advance_to(0);
      const std::string at_start = token();
      harness_->clock->advance_to(c.served_for - 1);
      EXPECT_EQ(token(), at_start)
          << c.expires_in << ": still served at " << c.served_for - 1 << " s";
      EXPECT_EQ(refreshes(), 0u) << c.expires_in;
    }
    harness_->clock->advance_to(c.served_for);
    token();
    EXPECT_EQ(refreshes(), 1u) << c.expires_in << ": renewed at " << c.served_for << " s";
  }
}

TEST_F(TokenCacheTest, EightConcurrentCallersShareOneDelayedRefresh) {
  service_->set("mac.expiresIn", 900);
  ASSERT_TRUE(session_sign_in(ctx()).ok());
  harness_->clock->advance_to(800);  // the cached token is inside the renewal margin
  service_->fault({{"path", "/v1/mac/refresh"}, {"delayMs", 400}, {"times", 1}});

  std::vector<std::string> tokens(8);
  std::vector<std::thread> callers;
  for (auto& out : tokens) {
    callers.emplace_back([this, &out] {
      const CommandResult result = session_access_token(ctx(), false);
      out = result.ok() ? result.value().get<std::string>() : "error: " + result.error();
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(std::set<std::string>(tokens.begin(), tokens.end()).size(), 1u) << tokens[0];
  EXPECT_TRUE(tokens[0].starts_with("mat_")) << tokens[0];
  EXPECT_EQ(refreshes(), 1u);
}

// Five callers behind one stalled refresh are answered together, with its outcome, when it ends:
// all five settle before a sixth call made after the stall has ended (served from the cache of
// a new sign-in, so it waits for no refresh). Callers answered one refresh after another would
// still be waiting then.
TEST_F(TokenCacheTest, CallersQueuedBehindAStalledRefreshShareItsOutcome) {
  for (const bool force : {false, true}) {
    SetUp();
    ASSERT_TRUE(session_sign_in(ctx()).ok());
    harness_->clock->advance_to(10'000);  // the first token has run out
    service_->fault({{"path", "/v1/mac/refresh"}, {"delayMs", 1500}, {"status", 503}});

    std::mutex mutex;
    std::condition_variable settled_cv;
    std::vector<std::string> order;  // who settled, in order
    std::vector<CommandResult> results(5);
    auto settle = [&](const std::string& who, CommandResult& slot, CommandResult result) {
      std::lock_guard lock(mutex);
      slot = std::move(result);
      order.push_back(who);
      settled_cv.notify_all();
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 5; ++i)
      callers.emplace_back([&, i] {
        settle("queued " + std::to_string(i), results[i], session_access_token(ctx(), force));
      });
    {
      std::unique_lock lock(mutex);  // the stall ends with the first answer
      ASSERT_TRUE(settled_cv.wait_for(lock, orvane::testing::scaled(std::chrono::seconds(20)),
                                      [&] { return !order.empty(); }));
    }
    ASSERT_TRUE(session_sign_in(ctx()).ok());
    CommandResult sixth;
    settle("sixth", sixth, session_access_token(ctx(), false));
    for (auto& caller : callers) caller.join();

    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.back(), "sixth") << "force " << force << ": a queued caller settled after it";
    for (const CommandResult& r : results)
      EXPECT_EQ(r.error(), "network") << "force " << force << ": every caller gets the failure";
    EXPECT_TRUE(sixth.ok()) << sixth.error();
    EXPECT_EQ(refreshes(), 1u) << "force " << force << ": one refresh for all five";
  }
}

TEST_F(TokenCacheTest, SignOutDuringARefreshKeepsItsTokenOutOfTheCache) {
  ASSERT_TRUE(session_sign_in(ctx()).ok());
  harness_->clock->advance_to(10'000);
  // The late answer succeeds even though the session was revoked meanwhile.
  service_->fault({{"path", "/v1/mac/refresh"},
                   {"status", 200},
                   {"body", {{"access_token", "mat_late"}, {"expires_in", 900}}},
                   {"times", 1}});
  // Sign out while the refresh is in flight; sign-out does not wait for it.
  const CommandResult in_flight =
      refresh_around([&] { EXPECT_TRUE(session_sign_out(ctx()).ok()); });
  EXPECT_EQ(in_flight.error(), "signed_out");
  EXPECT_FALSE(harness_->item->read());
  // A token put back into the cache would be served here.
  const CommandResult after = session_access_token(ctx(), false);
  EXPECT_EQ(after.error(), "signed_out");
  EXPECT_EQ(refreshes(), 1u);
}

// Behind a stalled service, sign-out answers while the refresh is still waiting, and ends it:
// the refresh answers "signed_out" long before its request would have timed out ("network").
TEST_F(TokenCacheTest, SignOutAnswersAtOnceAndEndsAStalledRefresh) {
  ASSERT_TRUE(session_sign_in(ctx()).ok());
  harness_->clock->advance_to(10'000);
  service_->fault({{"path", "/v1/mac/refresh"}, {"delayMs", 120000}});
  service_->fault({{"path", "/v1/mac/sign-out"}, {"delayMs", 120000}});
  std::atomic<bool> refresh_ended{false};
  CommandResult in_flight;
  std::thread refresh([&] {
    in_flight = session_access_token(ctx(), true);
    refresh_ended = true;
  });
  ASSERT_TRUE(testing::eventually([&] { return refreshes() == 1; }, std::chrono::seconds(5)))
      << "the refresh never reached the service";
  EXPECT_TRUE(session_sign_out(ctx()).ok());
  EXPECT_FALSE(refresh_ended) << "sign-out waited for the stalled refresh";
  refresh.join();
  EXPECT_EQ(in_flight.error(), "signed_out");
}

TEST_F(TokenCacheTest, AStaleRefreshsUnauthorizedDoesNotDeleteANewerSession) {
  ASSERT_TRUE(session_sign_in(ctx()).ok());
  harness_->clock->advance_to(10'000);
  service_->fault({{"path", "/v1/mac/refresh"}, {"status", 401}, {"times", 1}});
  std::optional<std::string> newer_item;
  const CommandResult in_flight = refresh_around([&] {
    const CommandResult newer = session_sign_in(ctx());  // a new session while the old refresh runs
    EXPECT_TRUE(newer.ok()) << newer.error();
    newer_item = harness_->item->read();
  });
  ASSERT_TRUE(newer_item);
  EXPECT_EQ(harness_->item->read(), newer_item) << "the newer session must survive";
  EXPECT_TRUE(session_status(ctx()).value()["signedIn"].get<bool>());
  EXPECT_TRUE(in_flight.ok()) << "the caller gets the newer session's token: " << in_flight.error();
  EXPECT_EQ(refreshes(), 1u);
}

}  // namespace
}  // namespace orvane
