#include "native/misc/native_texts.h"

#include <array>
#include <cctype>
#include <utility>

#include "native/misc/preferred_languages.h"

namespace orvane {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

constexpr std::array<Entry, 11> kSignInTitles = {{
    {"en", "Sign in to Orvane"},
    {"nl", "Inloggen bij Orvane"},
    {"fr", "Se connecter à Orvane"},
    {"de", "Bei Orvane anmelden"},
    {"it", "Accedi a Orvane"},
    {"es", "Inicia sesión en Orvane"},
    {"pt", "Iniciar sessão no Orvane"},
    {"sv", "Logga in på Orvane"},
    {"da", "Log ind på Orvane"},
    {"nb", "Logg inn på Orvane"},
    {"pl", "Zaloguj się do Orvane"},
}};

std::string base_language(std::string_view tag) {
  std::string base;
  for (char c : tag.substr(0, tag.find_first_of("-_"))) {
    base.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (base == "no" || base == "nn") return "nb";
  return base;
}

}  // namespace

std::string_view native_text_language(const std::vector<std::string>& preferred) {
  for (const auto& tag : preferred) {
    const std::string base = base_language(tag);
    for (const auto& [language, text] : kSignInTitles) {
      if (language == base) return language;
    }
  }
  return "en";
}

std::string_view sign_in_window_title(std::string_view language) {
  for (const auto& [code, text] : kSignInTitles) {
    if (code == language) return text;
  }
  return kSignInTitles.front().second;
}

std::string_view sign_in_window_title_for_desktop() {
  return sign_in_window_title(native_text_language(preferred_languages_from_environment()));
}

}  // namespace orvane
