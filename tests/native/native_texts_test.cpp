/*
 * Checks how a language is picked from the user's preferences and that the sign-in title and the
 * two stopped-page notices exist in the languages on offer, with English for anything unknown.
 */
#include "native/misc/native_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

struct LanguageCase {
  const char* name;
  std::vector<std::string> preferred;
  const char* expected;
};

TEST(NativeTexts, PicksTheFirstPreferredLanguageWithTexts) {
  // Preferences are tried in order by their base language, in any case: "ja-JP" has no texts, so
  // "fr-CA" behind it gives "fr". "-DE" has an empty base and must not be read as German.
  const std::vector<LanguageCase> cases = {
      {"nothing preferred", {}, "en"},
      {"region dropped", {"de-AT"}, "de"},
      {"upper-case base", {"PL-PL"}, "pl"},
      {"underscore form", {"pt_BR"}, "pt"},
      {"unknown first, known later", {"ja-JP", "fr-CA"}, "fr"},
      {"Norwegian Bokmål by its macro tag", {"no-NO"}, "nb"},
      {"Norwegian Nynorsk reads Bokmål", {"nn"}, "nb"},
      {"no language with texts", {"ja", "zh-Hant-TW"}, "en"},
      {"a bare region is no language", {"-DE"}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_text_language(c.preferred), c.expected) << c.name;
  }
}

TEST(NativeTexts, SignInTitleInEachLanguage) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"en", "Sign in to Orvane"},     {"de", "Bei Orvane anmelden"}, {"nb", "Logg inn på Orvane"},
      {"pl", "Zaloguj się do Orvane"}, {"xx", "Sign in to Orvane"},
  };
  for (const auto& [language, title] : cases) {
    EXPECT_EQ(sign_in_window_title(language), title) << language;
  }
}

// Each language of the catalogue has its own words for both notices; an unknown one reads
// English.
TEST(NativeTexts, StoppedPageNoticesInEachLanguage) {
  // English is left out because the loop below expects every text to differ from it.
  const char* const languages[] = {"nl", "fr", "de", "it", "es", "pt", "sv", "da", "nb", "pl"};
  const StoppedPageTexts page_en = page_stopped_texts("en");
  const StoppedPageTexts sign_in_en = sign_in_stopped_texts("en");
  EXPECT_EQ(page_en.button, "Reload");
  EXPECT_EQ(sign_in_en.button, "Close and try again");
  EXPECT_EQ(page_stopped_texts("xx").title, page_en.title);
  for (const char* language : languages) {
    // Sets each notice beside its own English text, so a language that quietly falls back to
    // English fails the comparisons. A new language belongs in the list above to be covered.
    for (const auto& [texts, en] : {std::pair{page_stopped_texts(language), page_en},
                                    std::pair{sign_in_stopped_texts(language), sign_in_en}}) {
      EXPECT_FALSE(texts.title.empty() || texts.body.empty() || texts.button.empty()) << language;
      EXPECT_NE(texts.title, en.title) << language;
      EXPECT_NE(texts.body, en.body) << language;
      EXPECT_NE(texts.button, en.button) << language;
    }
  }
}

}  // namespace
}  // namespace orvane
