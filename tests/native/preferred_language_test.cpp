#include "native/misc/qx_misc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace orvane {
namespace {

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
