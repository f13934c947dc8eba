#include "src/links/web_url.h"
#include "src/links/external_url.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(WebUrl, NormalisesTheWayTheUrlStandardDoes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"HTTPS://Example.COM", "https://example.com/"},
      {"https://example.com:443/a/./b/../c", "https://example.com/a/c"},
      {"https://example.com:8443", "https://example.com:8443/"},
      {"  https://example.com/x y\t\n ", "https://example.com/x%20y"},
      {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
      {"https:example.com/p", "https://example.com/p"},
      {"https://example.com/?q=a b&c='d'#frag ment",
       "https://example.com/?q=a%20b&c=%27d%27#frag%20ment"},
      {"https://example.com/$(touch /tmp/x)", "https://example.com/$(touch%20/tmp/x)"},
      {"https://b\xC3\xBC"
       "cher.example/",
       "https://xn--bcher-kva.example/"},
      {"https://user:pw@example.com/", "https://user:pw@example.com/"},
      {"https://example.com/a/%2e%2E/b", "https://example.com/b"},
      {"https://example.com/a/..", "https://example.com/"},
      {"mailto:Someone@Example.com?subject=Hi there",
       "mailto:Someone@Example.com?subject=Hi%20there"},
      {"MAILTO:a@b.c", "mailto:a@b.c"},
      {"orvane://localhost/terms?x=1#top", "orvane://localhost/terms?x=1#top"},
      {"orvane://LOCALHOST/", "orvane://LOCALHOST/"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"data:text/html,<b>", "data:text/html,<b>"},
      {"file:///etc/passwd", "file:///etc/passwd"},
  };
  for (const auto& [in, href] : cases) {
    const auto url = parse_web_url(in);
    ASSERT_TRUE(url) << in;
    EXPECT_EQ(url->href, href) << in;
  }
}

TEST(WebUrl, RefusesWhatIsNotAnAbsoluteUrl) {
  for (const char* text :
       {"", "not a url", "/relative/path", "example.com", "https://", "https://exa mple.com/",
        "https://example.com:99999/", "https://example.com:12ab/", "https://[::1/", "1https://x",
        "https://%zz\x01/"}) {
    EXPECT_FALSE(parse_web_url(text)) << text;
  }
}

TEST(ExternalUrl, OnlyMailtoAndHttpsWithAHostAndNoCredentials) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"https://example.com/", true},
      {"HTTPS://example.com/", true},
      {"mailto:a@b.c", true},
      {"mailto:", true},
      {"https://user@example.com/", false},
      {"https://:secret@example.com/", false},
      {"https://user:secret@example.com/", false},
      {"http://example.com/", false},
      {"file:///tmp/x", false},
      {"data:text/plain,x", false},
      {"javascript:alert(1)", false},
      {"orvane://localhost/index.html", false},
      {"ftp://example.com/", false},
  };
  for (const auto& [text, external] : cases) {
    const auto url = parse_web_url(text);
    ASSERT_TRUE(url) << text;
    EXPECT_EQ(is_external_url(*url), external) << text;
  }
}

}  // namespace
}  // namespace orvane
