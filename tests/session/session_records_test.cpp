/*
 * Checks the JSON that the session code reads and writes by calling its parsers and builders
 * directly, without a service or harness. Service replies and stored sessions have separate
 * parsers with different rules for missing and null fields. The stored form is also checked by
 * writing it and reading it back, and request bodies are compared character by character.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/session/session_records.h"

namespace orvane {
namespace {

TEST(SessionReply, ReadsFieldsByNameAndRefusesWrongTypes) {
  struct Case {
    const char* body;
    bool readable;
    bool has_refresh;
  };
  // access_token and a non-negative whole expires_in are required. refresh_token may be absent or
  // null, but a wrong type in an optional field makes the whole reply unreadable.
  const Case cases[] = {
      {R"({"access_token":"a","expires_in":900,"refresh_token":"r","device_id":"d","account":"x","extra":[1]})",
       true, true},
      {R"({"expires_in":900,"access_token":"a"})", true, false},
      {R"({"access_token":"a","expires_in":900,"refresh_token":null})", true, false},
      {R"({"access_token":"a"})", false, false},
      {R"({"expires_in":900})", false, false},
      {R"({"access_token":1,"expires_in":900})", false, false},
      {R"({"access_token":"a","expires_in":-5})", false, false},
      {R"({"access_token":"a","expires_in":9.5})", false, false},
      {R"({"access_token":"a","expires_in":"900"})", false, false},
      {R"({"access_token":"a","expires_in":900,"refresh_token":7})", false, false},
      {R"({"access_token":"a","expires_in":900,"account":false})", false, false},
      {R"(["access_token"])", false, false},
      {"not json", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    const auto reply = parse_session_reply(c.body);
    EXPECT_EQ(reply.has_value(), c.readable) << c.body;
    if (reply) {
      EXPECT_EQ(reply->access_token, "a");
      EXPECT_EQ(reply->expires_in, 900u);
      EXPECT_EQ(reply->refresh_token.has_value(), c.has_refresh) << c.body;
    }
  }
}

TEST(StoredSession, WrittenInKeyOrderAndReadBack) {
  // The quotes, backslash, newline and non-ASCII letter must all survive escaping.
  const Stored stored{"mrt_\"quoted\"\\", "dev_1", "Zoë <z@example.test>\n"};
  const std::string text = serialize_stored(stored);
  EXPECT_EQ(text.find("{\"refresh_token\":"), 0u);
  EXPECT_LT(text.find("\"refresh_token\""), text.find("\"device_id\""));
  EXPECT_LT(text.find("\"device_id\""), text.find("\"account\""));
  // Read with the library rather than parse_stored, so a mistake shared by writer and reader would
  // still show.
  EXPECT_EQ(nlohmann::json::parse(text)["account"], stored.account);
  const auto back = parse_stored(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->refresh_token, stored.refresh_token);
  EXPECT_EQ(back->device_id, stored.device_id);
  EXPECT_EQ(back->account, stored.account);
}

TEST(StoredSession, NeedsAllThreeStringFields) {
  // Stricter than a service reply: a null or missing field is refused here.
  const char* unreadable[] = {
      R"({"refresh_token":"r","device_id":"d"})",
      R"({"refresh_token":"r","device_id":"d","account":null})",
      R"({"refresh_token":5,"device_id":"d","account":""})",
      R"("r")",
      "{",
  };
  for (const char* text : unreadable) EXPECT_FALSE(parse_stored(text)) << text;
  // Key order does not matter when reading, and unknown keys are ignored.
  EXPECT_TRUE(parse_stored(R"({"account":"","device_id":"","refresh_token":"r","other":1})"));
}

TEST(RequestBodies, AreJsonWithTheirFields) {
  EXPECT_EQ(exchange_body("mc1_a\"b", "v"),
            R"({"code":"mc1_a\"b","verifier":"v","name":"Mac app"})");
  EXPECT_EQ(refresh_body("mrt_\x01"), "{\"refresh_token\":\"mrt_\\u0001\"}");
}

}  // namespace
}  // namespace orvane
