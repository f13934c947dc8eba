/*
 * Pins down when callback_code takes a code out of a callback URL and when it gives nothing, with
 * the same state expected throughout. A second test does the same for the byte strings
 * is_valid_utf8 accepts. Both run over tables, and a failure names the row by its description or
 * its bytes. In the URL table an empty optional means the URL was refused, whatever the reason.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/session/callback_url.h"

namespace orvane {
namespace {

// The hyphen matters to the row with percent escapes, which writes it as %2D and must still match
// after decoding.
const std::string kState = "st4te-_x";

// Builds a code of exactly the given length, prefix included: 99 gives mc1_ and 95 letters. bytes
// must be at least 4, or the unsigned subtraction wraps around.
std::string code_of(size_t bytes) {
  return "mc1_" + std::string(bytes - 4, 'a');
}

TEST(CallbackUrl, Table) {
  struct Case {
    const char* what;
    std::string url;
    std::optional<std::string> code;
  };
  // A code has to begin with mc1_ and stay under 100 bytes, so 4 and 99 bytes pass. Of repeated
  // parameters the last one counts, for state as for code. The scheme is compared without regard
  // to case but the host is not. The query is split at & before it is decoded, so
  // mc1_a%26state%3Dx stays one code, mc1_a&state=x, and a broken escape such as %zz is kept as
  // written.
  const Case cases[] = {
      {"plain", "orvane-mac://signed-in?state=" + kState + "&code=mc1_abc", "mc1_abc"},
      {"code order and other names",
       "orvane-mac://signed-in?x=1&code=mc1_abc&&state=" + kState + "&y", "mc1_abc"},
      {"code of 3 bytes", "orvane-mac://signed-in?state=" + kState + "&code=mc1", std::nullopt},
      {"code of 4 bytes", "orvane-mac://signed-in?state=" + kState + "&code=mc1_", "mc1_"},
      {"code of 99 bytes", "orvane-mac://signed-in?state=" + kState + "&code=" + code_of(99),
       code_of(99)},
      {"code of 100 bytes", "orvane-mac://signed-in?state=" + kState + "&code=" + code_of(100),
       std::nullopt},
      {"code without prefix", "orvane-mac://signed-in?state=" + kState + "&code=abcd",
       std::nullopt},
      {"state repeated, last matches",
       "orvane-mac://signed-in?state=bad&code=mc1_a&state=" + kState, "mc1_a"},
      {"state repeated, first matches",
       "orvane-mac://signed-in?state=" + kState + "&code=mc1_a&state=bad", std::nullopt},
      {"code repeated, last counts",
       "orvane-mac://signed-in?code=mc1_first&state=" + kState + "&code=mc1_last", "mc1_last"},
      {"other state", "orvane-mac://signed-in?state=other&code=mc1_abc", std::nullopt},
      {"no state", "orvane-mac://signed-in?code=mc1_abc", std::nullopt},
      {"no code", "orvane-mac://signed-in?state=" + kState, std::nullopt},
      {"state without =", "orvane-mac://signed-in?state&code=mc1_abc", std::nullopt},
      {"other host", "orvane-mac://signed-out?state=" + kState + "&code=mc1_abc", std::nullopt},
      {"host in other case", "orvane-mac://Signed-In?state=" + kState + "&code=mc1_abc",
       std::nullopt},
      {"host with user and port", "orvane-mac://u@signed-in:1?state=" + kState + "&code=mc1_abc",
       "mc1_abc"},
      {"no host", "orvane-mac:signed-in?state=" + kState + "&code=mc1_abc", std::nullopt},
      {"path and fragment",
       "orvane-mac://signed-in/done?state=" + kState + "&code=mc1_abc#code=mc1_zzz", "mc1_abc"},
      {"other scheme", "https://signed-in?state=" + kState + "&code=mc1_abc", std::nullopt},
      {"scheme in upper case", "ORVANE-MAC://signed-in?state=" + kState + "&code=mc1_abc",
       "mc1_abc"},
      {"plus is a space", "orvane-mac://signed-in?state=" + kState + "&code=mc1_a+b", "mc1_a b"},
      {"percent escapes", "orvane-mac://signed-in?st%61te=st4te%2D_x&code=mc1%5F%41%2b", "mc1_A+"},
      {"bad percent escape stays", "orvane-mac://signed-in?state=" + kState + "&code=mc1_%zz%4",
       "mc1_%zz%4"},
      {"escaped & does not split",
       "orvane-mac://signed-in?state=" + kState + "&code=mc1_a%26state%3Dx", "mc1_a&state=x"},
      {"space is not a URL", "orvane-mac://signed-in?state=" + kState + "&code=mc1_a b",
       std::nullopt},
      {"bad port is not a URL", "orvane-mac://signed-in:x?state=" + kState + "&code=mc1_abc",
       std::nullopt},
      {"not UTF-8", "orvane-mac://signed-in?state=" + kState + "&code=mc1_\xff", std::nullopt},
      {"UTF-8 code", "orvane-mac://signed-in?state=" + kState + "&code=mc1_\xc3\xa9",
       "mc1_\xc3\xa9"},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(callback_code(c.url, kState), c.code) << c.what;
}

// The filler letters begin at g because a hex escape takes in every hex digit that follows it: an
// a right after \xc3 would become part of the escape.
TEST(CallbackUrl, Utf8Validity) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Among the refused rows are an overlong slash (c0 af), a surrogate (ed a0 80 is U+D800), a
  // value past U+10FFFF (f4 90 80 80 is U+110000), a cut-off sequence and a lone continuation
  // byte. Seven letters before c3 a9 make that character lie across the edge of the first eight
  // bytes.
  const Case cases[] = {
      {"plain", true},
      {"\xc3\xa9", true},
      {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xc0\xaf", false},
      {"\xed\xa0\x80", false},
      {"\xc3", false},
      {"\xf4\x90\x80\x80", false},
      {"\x80", false},
      // Runs of eight ASCII bytes are passed whole: what comes beside or across them counts.
      {"ghijklmn\x80", false},
      {"ghijklm\xc3\xa9ghijklmn", true},
      {"ghijklm\xe2\x82\xacghijklmn", true},
      {"ghijklm\xc3ghijklmn", false},
      {"ghijklmnghijklm\xed\xa0\x80", false},
      {"\xf0\x9f\x98\x80ghijklmnopqrstuv", true},
      {"ghijklmnopqrstuv\xc0\xaf", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace orvane
