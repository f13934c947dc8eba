/*
 * Checks the rules that stand between the page and the host, without opening a web view. The key
 * from invoke_key is what page_message_accepted compares a message against, and bridge_script
 * writes such a key into the page's script. The remaining tests feed URLs to decide_navigation and
 * new_window_target and compare where each one may go. Apart from the key, which stays the same
 * for the process, the tests are independent tables of input and expected answer.
 */
#include "src/core/bridge_script.h"
#include "src/core/link_policy.h"
#include "src/core/new_window_policy.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InvokeKey, IsTwentyBase85CharactersFromSixteenRandomBytes) {
  // The reference vector of the Z85 alphabet.
  EXPECT_EQ(z85_encode(std::string("\x86\x4F\xD2\x6F\xB5\x59\xF7\x5B", 8)), "HelloWorld");
  // Z85 turns four bytes into five characters, so the sixteen random bytes of a key make the
  // twenty checked below.
  EXPECT_EQ(z85_encode(std::string(4, '\0')), "00000");
  const std::string& key = invoke_key();
  ASSERT_EQ(key.size(), 20u);
  for (char c : key)
    EXPECT_NE(
        std::string_view(
            "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#")
            .find(c),
        std::string_view::npos);
  EXPECT_EQ(&invoke_key(), &key);  // one key per process
}

TEST(PageMessage, AcceptedOnlyWithTheKeyFromOurPageInWindowMain) {
  const std::string key = "0123456789abcdefghij";
  struct Case {
    // nullopt is a message that carried no key at all, which is a separate case from one carrying
    // an empty text.
    std::optional<std::string> key;
    std::string uri;
    bool main_view;
    bool accepted;
  };
  // The refused rows mostly change one thing from an accepted row: the case of the key's last
  // letter, one character more or less, the view, the scheme or the host. An explicit port is
  // refused whatever its number, including 0 and 443.
  const std::vector<Case> cases{
      {key, "orvane://localhost/index.html", true, true},
      {key, "orvane://localhost/app?x=1#y", true, true},
      {std::nullopt, "orvane://localhost/index.html", true, false},
      {std::string(), "orvane://localhost/index.html", true, false},
      {"0123456789abcdefghiJ", "orvane://localhost/index.html", true, false},
      {key + "x", "orvane://localhost/index.html", true, false},
      {key.substr(0, 19), "orvane://localhost/index.html", true, false},
      {key, "orvane://localhost/index.html", false, false},
      {key, "https://localhost/index.html", true, false},
      {key, "orvane://localhost.evil.example/", true, false},
      {key, "orvane://evil@localhost/", true, true},  // userinfo does not change the host
      {key, "orvane://localhost:1234/", true, false},
      {key, "orvane://localhost:1234/index.html", true, false},
      {key, "orvane://localhost:0/index.html", true, false},
      {key, "orvane://localhost:443/index.html", true, false},
      {key, "orvane:///index.html", true, false},
      {key, "orvane:index.html", true, false},
      {key, "about:blank", true, false},
      {key, "", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_message_accepted({c.key, c.uri, c.main_view}, key), c.accepted)
        << c.uri << " key=" << c.key.value_or("<none>") << " main=" << c.main_view;
  }
  EXPECT_FALSE(page_message_accepted({std::string(), "orvane://localhost/", true}, ""));
}

TEST(BridgeScript, EmbedsEveryTextAsAStringLiteral) {
  const std::string script = bridge_script("k\"ey<>", "https://api.example/\"); alert(1); (\"",
                                           "https://site\u2028.example");
  EXPECT_NE(script.find("const key = \"k\\\"ey\\u003c\\u003e\";"), std::string::npos) << script;
  // With its quotes unescaped, this address would close the string and the alert call would run as
  // code.
  EXPECT_NE(script.find("serviceBase: \"https://api.example/\\\"); alert(1); (\\\"\""),
            std::string::npos);
  // U+2028 must appear as a six-character escape, because older JavaScript engines take the raw
  // character as a line end inside a string literal.
  EXPECT_NE(script.find("siteBase: \"https://site\\u2028.example\""), std::string::npos);
  EXPECT_NE(script.find("Object.freeze"), std::string::npos);
}

TEST(LinkPolicy, OwnPagesStayExternalLinksLeaveTheRestIsRefused) {
  struct Case {
    std::string url;
    bool allow;
    // The address to hand to the system, or nullopt; a row with `allow` set has none, since the
    // page itself goes there.
    std::optional<std::string> opened;
  };
  const std::vector<Case> cases{
      {"orvane://localhost/index.html", true, std::nullopt},
      {"orvane://localhost/app", true, std::nullopt},
      {"https://example.com/page", false, "https://example.com/page"},
      {"HTTPS://Example.com", false, "https://example.com/"},
      {"mailto:help@orvane.app?subject=Report&body=Steps", false,
       "mailto:help@orvane.app?subject=Report&body=Steps"},
      {"https://user:pw@example.com/", false, std::nullopt},
      {"https://user@example.com/", false, std::nullopt},
      {"http://example.com/", false, std::nullopt},
      {"file:///etc/passwd", false, std::nullopt},
      {"data:text/html,hi", false, std::nullopt},
      {"javascript:alert(1)", false, std::nullopt},
      {"about:blank", false, std::nullopt},
      {"orvane://other/index.html", false, std::nullopt},
      {"orvane:///index.html", false, std::nullopt},
      {"orvane://localhost:1234/", false, std::nullopt},
      {"orvane://localhost:0/index.html", false, std::nullopt},
  };
  for (const Case& c : cases) {
    const NavigationDecision d = decide_navigation(c.url);
    EXPECT_EQ(d.allow, c.allow) << c.url;
    EXPECT_EQ(d.open_externally, c.opened) << c.url;
  }
}

TEST(NewWindowPolicy, OpensExternalLinksAndOwnPagesOnTheSiteNeverAnythingElse) {
  const std::string site = "https://orvane.example";
  // An own page keeps its path and query but moves to the site's host and loses its fragment. Two
  // dots left in the path refuse it even inside a name, as in a..b, while %2e%2e has already been
  // resolved away and yields /secret.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"orvane://localhost/terms", "https://orvane.example/terms"},
      {"orvane://localhost/privacy?lang=de#cookies", "https://orvane.example/privacy?lang=de"},
      {"orvane://localhost/help.html", "https://orvane.example/help.html"},
      {"orvane://localhost/", "https://orvane.example/"},
      {"orvane://localhost/a..b", std::nullopt},
      {"orvane://localhost/%2e%2e/secret", "https://orvane.example/secret"},  // resolved first
      {"orvane://elsewhere/terms", std::nullopt},
      {"https://example.com/x", "https://example.com/x"},
      {"mailto:a@b.c", "mailto:a@b.c"},
      {"http://example.com/", std::nullopt},
      {"https://u:p@example.com/", std::nullopt},
      {"blob:orvane://localhost/1234", std::nullopt},
      {"data:text/html,x", std::nullopt},
      {"file:///tmp/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [url, target] : cases) EXPECT_EQ(new_window_target(url, site), target) << url;
}

}  // namespace
}  // namespace orvane
