/*
 * Checks the pieces a sign-in request is built from: the S256 challenge, random tokens, base64url
 * text and the address of the sign-in page. Fixed inputs are compared with fixed outputs, while
 * random tokens are judged by length, alphabet and difference. A base address that cannot be used
 * is expected to give an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/session/pkce.h"
#include "src/session/sign_in.h"

namespace orvane {
namespace {

TEST(Pkce, ChallengeOfTheRfc7636Verifier) {
  EXPECT_EQ(s256_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, RandomTokensAreUnpaddedBase64url) {
  struct Case {
    size_t bytes;
    size_t chars;
  };
  // Without padding the length is four thirds of the bytes, rounded up: 16 bytes give 22
  // characters.
  for (const Case c : {Case{32, 43}, Case{16, 22}, Case{1, 2}}) {
    const auto first = random_token(c.bytes);
    const auto second = random_token(c.bytes);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), c.chars) << c.bytes;
    EXPECT_EQ(first->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    // Two one-byte tokens are equal once in 256 times by chance, so only the longer ones are
    // compared.
    if (c.bytes >= 16) {
      EXPECT_NE(*first, *second);
    }
  }
}

TEST(Pkce, Base64urlOfKnownBytes) {
  const unsigned char bytes[] = {0xfb, 0xff, 0xbf, 0x00, 'a'};
  // The bits of fb ff bf regroup into 62, 63, 62, 63, the two values whose characters differ
  // between base64url and plain base64.
  EXPECT_EQ(base64url(bytes, 3), "-_-_");
  EXPECT_EQ(base64url(bytes, 4), "-_-_AA");
  EXPECT_EQ(base64url(bytes, 5), "-_-_AGE");
}

TEST(SignInPage, UrlCarriesChallengeThenStateOnly) {
  struct Case {
    std::string base;
    std::string expected;
  };
  const Case cases[] = {
      {"https://orvane.example", "https://orvane.example/mac/sign-in?challenge=C-_1&state=S"},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443/mac/sign-in?challenge=C-_1&state=S"},
      {"http://orvane.example",
       "http://orvane.example/mac/sign-in?challenge=C-_1&state=S"},  // the window refuses it
      {"https:///nohost", ""},
      {"not a url", ""},
      {"https://orvane.example?x=1", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sign_in_page_url(c.base, "C-_1", "S"), c.expected) << c.base;
}

}  // namespace
}  // namespace orvane
