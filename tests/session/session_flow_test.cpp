// Sign-in, access tokens, status and sign-out against the stand-in service.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <string>

#include "src/session/pkce.h"
#include "tests/session/session_fixture.h"
#include "tests/time_scale.h"

namespace orvane {
namespace {

using testing::SessionHarness;

// Each test arranges the service's answers with set() or fault(), runs a session function, and
// then checks the CommandResult, the stored item and the requests the service recorded. SetUp
// resets the service shared by the suite and builds a new SessionHarness, which holds the clock,
// the stored item, the window and the base URLs that a test may replace. SignInErrors and
// RefreshAnswers call SetUp() again for each row, so a fault or a replaced window cannot reach the
// next row.
class SessionFlowTest : public testing::StandInSuite {
 protected:
  void SetUp() override {
    StandInSuite::SetUp();
    // An ASSERT in the base SetUp returns from that function only. Without this check the next
    // line would dereference a null service_.
    if (HasFatalFailure()) return;
    harness_ = std::make_unique<SessionHarness>(*service_);
  }
  // Refers into the current harness, so a reference kept across another SetUp() would dangle; call
  // it afresh each time.
  SessionContext& ctx() { return *harness_->ctx; }
  std::string unreachable_base() {
    return "https://127.0.0.1:" + std::to_string(testing::refused_port());
  }
  CommandResult sign_in() { return session_sign_in(ctx()); }
  // Counts since the last reset, which is why the tests can compare with exact numbers on a shared
  // service.
  size_t count(const std::string& path) { return service_->requests_to(path).size(); }

  std::unique_ptr<SessionHarness> harness_;
};

TEST_F(SessionFlowTest, SignInStoresTheSessionAndCachesTheFirstToken) {
  service_->set("mac.account", "ada@example.test");
  const CommandResult result = sign_in();
  ASSERT_TRUE(result.ok()) << result.error();
  // Comparing the dumped text also fixes the key order: signedIn comes first, although sorted keys
  // would put account first.
  EXPECT_EQ(result.value().dump(), R"({"signedIn":true,"account":"ada@example.test"})");

  // The page got the challenge and state, in that order; the exchange sent the matching verifier.
  EXPECT_NE(harness_->last_page_url.find("/mac/sign-in?challenge="), std::string::npos);
  EXPECT_LT(harness_->last_page_url.find("challenge="), harness_->last_page_url.find("&state="));
  const auto exchanges = service_->requests_to("/v1/mac/session");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_TRUE(exchanges[0]["pkce"]["matches"].get<bool>());
  const auto body = Json::parse(exchanges[0]["body"].get<std::string>());
  // The nine characters are {"code":" and show that code is the first key and holds a string; the
  // code itself is not compared.
  EXPECT_EQ(body.dump().substr(0, 9), R"({"code":")");
  EXPECT_EQ(body["name"], "Mac app");
  // 43 characters is the shortest verifier PKCE allows, and what 32 bytes take in unpadded
  // base64url: 256 bits / 6, rounded up.
  EXPECT_EQ(body["verifier"].get<std::string>().size(), 43u);
  const auto page = service_->requests_to("/mac/sign-in");
  ASSERT_EQ(page.size(), 1u);
  // Recomputes the challenge from the verifier that was sent, so the page request and the exchange
  // are tied together without relying on the service's own matches flag.
  EXPECT_EQ(s256_challenge(body["verifier"].get<std::string>()), page[0]["query"]["challenge"]);
  EXPECT_EQ(page[0]["query"]["state"].get<std::string>().size(), 22u);

  const auto stored = harness_->item->read();
  ASSERT_TRUE(stored);
  const auto parsed = Json::parse(*stored);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  // The vector comparison fails on an extra key or another order, not just on a missing key.
  EXPECT_EQ(keys, (std::vector<std::string>{"refresh_token", "device_id", "account"}));
  EXPECT_TRUE(parsed["refresh_token"].get<std::string>().starts_with("mrt_"));

  // The first token is served from the cache without a refresh.
  const CommandResult token = session_access_token(ctx(), false);
  ASSERT_TRUE(token.ok());
  EXPECT_TRUE(token.value().get<std::string>().starts_with("mat_"));
  EXPECT_EQ(count("/v1/mac/refresh"), 0u);
}

TEST_F(SessionFlowTest, SignInErrors) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string error;
  };
  // The four error statuses, 500 included, read as "expired". A 200 whose answer cannot be used is
  // "sign-in failed", and a connection that breaks or is refused is "network".
  const Case cases[] = {
      {"exchange 400",
       [] {
         service_->fault({{"path", "/v1/mac/session"}, {"status", 400}});
       },
       "expired"},
      {"exchange 401",
       [] {
         service_->fault({{"path", "/v1/mac/session"}, {"status", 401}});
       },
       "expired"},
      {"exchange 410",
       [] {
         service_->fault({{"path", "/v1/mac/session"}, {"status", 410}});
       },
       "expired"},
      {"exchange 500",
       [] {
         service_->fault({{"path", "/v1/mac/session"}, {"status", 500}});
       },
       "expired"},
      {"exchange unreadable",
       [] {
         service_->fault({{"path", "/v1/mac/session"}, {"status", 200}, {"body", "not json"}});
       },
       "sign-in failed"},
      {"no refresh token", [] { service_->set("mac.omitRefresh", true); }, "sign-in failed"},
      {"connection closed",
       [] {
         service_->fault({{"path", "/v1/mac/session"}, {"close", true}});
       },
       "network"},
      {"refused port", [this] { harness_->service_base = unreachable_base(); }, "network"},
      {"window closed",
       [this] {
         // Differs from the next row only in the status code: cancelled keeps its own error text,
         // while failed becomes "sign-in failed".
         harness_->window = [](const std::string&) {
           return Result<std::string>(Status::failure(StatusCode::cancelled));
         };
       },
       "cancelled"},
      {"window failed",
       [this] {
         harness_->window = [](const std::string&) {
           return Result<std::string>(Status::failure(StatusCode::failed));
         };
       },
       "sign-in failed"},
      {"forged state",
       [this] {
         // The callback is complete and carries a code, yet it must fail because its state is not
         // the one this sign-in sent.
         harness_->window = [](const std::string&) {
           return Result<std::string>("orvane-mac://signed-in?state=forged&code=mc1_abcd");
         };
       },
       "sign-in failed"},
      {"site base not a URL", [this] { harness_->site_base = "orvane site"; }, "sign-in"},
      {"keychain write fails", [this] { harness_->item->fail_writes = true; },
       "keychain write failed"},
  };
  for (const auto& c : cases) {
    // Has to come before arrange(): the row's lambdas use harness_ as it is when they run, and the
    // reset would wipe a fault set earlier.
    SetUp();
    c.arrange();
    const CommandResult result = sign_in();
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
    EXPECT_FALSE(harness_->item->read()) << c.what << ": nothing may be stored";
    // Undoes the refused-port row, so that "signed_out" below comes from the missing session and
    // not from an address that cannot be reached.
    harness_->service_base = service_->base_url();
    // In the keychain row the exchange has already delivered a token when the write fails; this
    // call shows that the token was not kept.
    const CommandResult token = session_access_token(ctx(), false);
    EXPECT_EQ(token.error(), "signed_out") << c.what << ": nothing may be cached";
  }
}

TEST_F(SessionFlowTest, AnswerWithoutAccountStoresTheEmptyText) {
  // The account must come back as a string: parse_stored refuses a stored session whose account is
  // null.
  service_->set("mac.account", nullptr);
  const CommandResult result = sign_in();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().dump(), R"({"signedIn":true,"account":""})");
}

TEST_F(SessionFlowTest, RefreshAnswers) {
  struct Case {
    const char* what;
    Json fault;
    std::string error;  // empty: a token
    bool still_signed_in;
  };
  // Of these answers only the 401 ends the session. The others are reported as "network" and leave
  // the stored item as it was.
  const Case cases[] = {
      {"401 signs out", {{"path", "/v1/mac/refresh"}, {"status", 401}}, "signed_out", false},
      {"500 keeps the session", {{"path", "/v1/mac/refresh"}, {"status", 500}}, "network", true},
      {"503 keeps the session", {{"path", "/v1/mac/refresh"}, {"status", 503}}, "network", true},
      {"403 keeps the session", {{"path", "/v1/mac/refresh"}, {"status", 403}}, "network", true},
      {"unreadable answer",
       {{"path", "/v1/mac/refresh"}, {"status", 200}, {"body", {{"access_token", 5}}}},
       "network",
       true},
      {"closed connection", {{"path", "/v1/mac/refresh"}, {"close", true}}, "network", true},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(sign_in().ok());
    const auto stored_before = harness_->item->read();
    // Far past the first token's time in the cache, so even an unforced call has to refresh. For
    // scale, token_cache_test serves a token with a lifetime of 86'400 s for only 3'480 s.
    harness_->clock->advance_to(10'000);
    Json fault = c.fault;
    // One use only: the first call below takes the fault, and the second meets the normal service.
    fault["times"] = 1;
    service_->fault(fault);
    const CommandResult result = session_access_token(ctx(), false);
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
    EXPECT_EQ(session_status(ctx()).value()["signedIn"].get<bool>(), c.still_signed_in) << c.what;
    if (c.still_signed_in) {
      EXPECT_EQ(harness_->item->read(), stored_before) << c.what;
      // The clock has not moved since the failure, so this also shows that a failed refresh
      // imposes no wait before the next attempt.
      const CommandResult again = session_access_token(ctx(), false);
      EXPECT_TRUE(again.ok()) << c.what << ": the next call tries again";
    } else {
      // The 401 is used up by now, so this "signed_out" comes from the deleted session and not
      // from a second refusal.
      EXPECT_EQ(session_access_token(ctx(), false).error(), "signed_out") << c.what;
    }
  }
}

TEST_F(SessionFlowTest, RefreshWithRefusedPortIsNetwork) {
  ASSERT_TRUE(sign_in().ok());
  harness_->clock->advance_to(10'000);
  // Changed only after sign-in, so the refresh is the first request to meet the dead port.
  harness_->service_base = unreachable_base();
  EXPECT_EQ(session_access_token(ctx(), false).error(), "network");
  EXPECT_TRUE(session_status(ctx()).value()["signedIn"].get<bool>());
}

TEST_F(SessionFlowTest, RefreshNeverRewritesTheStoredSession) {
  ASSERT_TRUE(sign_in().ok());
  const auto stored_before = harness_->item->read();
  harness_->clock->advance_to(10'000);
  // The answer offers a new refresh_token on purpose; the access token must be taken from it and
  // the rotated one ignored.
  service_->fault(
      {{"path", "/v1/mac/refresh"},
       {"status", 200},
       {"body",
        {{"access_token", "mat_new"}, {"expires_in", 900}, {"refresh_token", "mrt_rotated"}}},
       {"times", 1}});
  const CommandResult token = session_access_token(ctx(), false);
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(token.value(), "mat_new");
  EXPECT_EQ(harness_->item->read(), stored_before);
  // The single write is the one from sign-in. Comparing the text alone would miss a rewrite with
  // the same content.
  EXPECT_EQ(harness_->item->writes, 1);
}

TEST_F(SessionFlowTest, ForcedCallsAlwaysRefresh) {
  ASSERT_TRUE(sign_in().ok());
  // The clock stands still, so the first token could still be served; force bypasses it. The two
  // calls run one after the other, as overlapping callers would share one refresh.
  const std::string first = session_access_token(ctx(), true).value().get<std::string>();
  const std::string second = session_access_token(ctx(), true).value().get<std::string>();
  EXPECT_NE(first, second);
  EXPECT_EQ(count("/v1/mac/refresh"), 2u);
  EXPECT_EQ(session_access_token(ctx(), false).value(), second)
      << "a forced refresh fills the cache";
}

TEST_F(SessionFlowTest, SignOutRevokesAndClears) {
  ASSERT_TRUE(sign_in().ok());
  // Read before signing out, because the item is gone afterwards and the revocation has to be
  // matched against it.
  const std::string refresh_token = Json::parse(*harness_->item->read())["refresh_token"];
  EXPECT_TRUE(session_sign_out(ctx()).ok());
  EXPECT_FALSE(harness_->item->read()) << "signed out before the service is told";
  // The service is told on a worker of its own.
  testing::eventually([&] { return count("/v1/mac/sign-out") > 0; }, std::chrono::seconds(5));
  const auto revocations = service_->requests_to("/v1/mac/sign-out");
  // Also catches the wait above running out, and stops the test before revocations[0] is read from
  // an empty array.
  ASSERT_EQ(revocations.size(), 1u);
  EXPECT_EQ(Json::parse(revocations[0]["body"].get<std::string>())["refresh_token"], refresh_token);
  EXPECT_EQ(revocations[0]["headers"].value("user-agent", ""), "Orvane-Mac/1.0.8");
  EXPECT_FALSE(harness_->item->read());
  EXPECT_EQ(session_status(ctx()).value().dump(), R"({"signedIn":false,"account":""})");
  // No time has passed since sign-in, so a token left in the cache would still be served here.
  EXPECT_EQ(session_access_token(ctx(), false).error(), "signed_out")
      << "the cached token went with the session";
}

TEST_F(SessionFlowTest, SignOutWithoutSessionOrService) {
  EXPECT_TRUE(session_sign_out(ctx()).ok());
  EXPECT_EQ(count("/v1/mac/sign-out"), 0u) << "no stored session, no request";

  ASSERT_TRUE(sign_in().ok());
  // Sign-out must succeed with a null value all the same, since its result does not depend on the
  // service's answer.
  harness_->service_base = unreachable_base();
  const CommandResult result = session_sign_out(ctx());
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(result.value().is_null());
  EXPECT_FALSE(harness_->item->read()) << "an unreachable service still signs the Mac out locally";
}

TEST_F(SessionFlowTest, DamagedStoredSessionIsSignedOut) {
  for (const char* damaged : {"{", R"({"refresh_token":"r","account":"a"})", ""}) {
    // Puts the text straight into the item without a sign-in, so nothing is cached and both
    // answers rest on the stored text alone.
    harness_->item->value = damaged;
    EXPECT_EQ(session_status(ctx()).value().dump(), R"({"signedIn":false,"account":""})")
        << damaged;
    EXPECT_EQ(session_access_token(ctx(), false).error(), "signed_out") << damaged;
  }
  // There is no SetUp() in the loop, so this covers all the texts, including the one that holds a
  // refresh_token but lacks device_id.
  EXPECT_EQ(count("/v1/mac/refresh"), 0u);
}

}  // namespace
}  // namespace orvane
