#include "native/misc/preferred_languages.h"
#include "native/misc/qx_misc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Env = std::map<std::string, std::string>;

std::vector<std::string> run(const Env& env) {
  return preferred_languages([&env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

struct Case {
  const char* name;
  Env env;
  std::vector<std::string> expected;
};

TEST(PreferredLanguages, RanksTheLocaleEnvironment) {
  const std::vector<Case> cases = {
      {"nothing set", {}, {}},
      {"LANG alone, codeset stripped", {{"LANG", "nb_NO.UTF-8"}}, {"nb-NO"}},
      {"modifier stripped", {{"LANG", "de_DE.ISO-8859-15@euro"}}, {"de-DE"}},
      {"LANGUAGE list first, then the locale",
       {{"LANGUAGE", "pl:de_AT"}, {"LANG", "en_GB.UTF-8"}},
       {"pl", "de-AT", "en-GB"}},
      {"LC_ALL wins over LC_MESSAGES and LANG",
       {{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "es_ES"}},
       {"fr-FR"}},
      {"LC_MESSAGES wins over LANG", {{"LC_MESSAGES", "sv_SE"}, {"LANG", "da_DK"}}, {"sv-SE"}},
      {"empty LC_ALL is skipped", {{"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8"}}, {"pt-BR"}},
      {"C and POSIX name no language",
       {{"LANGUAGE", "C"}, {"LC_ALL", "POSIX"}, {"LANG", "de_DE"}},
       {}},
      {"C.UTF-8 names no language", {{"LANG", "C.UTF-8"}}, {}},
      {"repeats dropped", {{"LANGUAGE", "de:de::nl"}, {"LANG", "de.UTF-8"}}, {"de", "nl"}},
      {"junk entries dropped",
       {{"LANGUAGE", "en US:<script>:_de:nl_"}, {"LANG", "it_IT"}},
       {"it-IT"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.env), c.expected) << c.name;
  }
}

TEST(PreferredLanguages, LocaleNameToTag) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nb_NO", "nb-NO"},
      {"sr_RS@latin", "sr-RS"},
      {"zh_Hant_TW.UTF-8", "zh-Hant-TW"},
      {"en", "en"},
      {"", ""},
      {"C", ""},
      {"de__DE", ""},
      {"d\xc3\xa9", ""},
  };
  for (const auto& [name, tag] : cases) {
    EXPECT_EQ(locale_name_to_tag(name), tag) << name;
  }
}

// The qx_ call, over the process environment.
const char* const kLocaleVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kLocaleVars) {
      if (const char* v = std::getenv(name)) saved_[name] = v;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~LocaleEnvironment() {
    for (const char* name : kLocaleVars) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

std::string preferred(std::ptrdiff_t size) {
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  qx_preferred_language(buffer, size);
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

TEST(QxPreferredLanguage, ReadsTheLocaleEnvironmentInGettextOrder) {
  const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases{
      {{{"LANGUAGE", "nb_NO"}, {"LANG", "de_DE.UTF-8"}}, "nb-NO"},
      {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
      {{{"LC_ALL", "fr_FR.UTF-8@euro"}, {"LANG", "de_DE.UTF-8"}}, "fr-FR"},
      {{{"LC_MESSAGES", "pt_BR"}, {"LANG", "de_DE.UTF-8"}}, "pt-BR"},
      {{{"LANG", "C.UTF-8"}}, "en"},
      {{}, "en"},
  };
  for (const auto& [env, tag] : cases) {
    LocaleEnvironment scoped(env);
    EXPECT_EQ(preferred(32), tag);
  }
}

TEST(QxPreferredLanguage, TruncatesToTheBufferWithItsNul) {
  LocaleEnvironment scoped(std::map<std::string, std::string>{{"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(preferred(32), "de-DE");
  EXPECT_EQ(preferred(3), "de");
  EXPECT_EQ(preferred(1), "");
  char untouched[4] = {'x', 'y', 'z', '\0'};
  qx_preferred_language(untouched, 0);
  qx_preferred_language(untouched, -5);
  qx_preferred_language(nullptr, 32);
  EXPECT_STREQ(untouched, "xyz");
}

}  // namespace
}  // namespace orvane
