/*
 * Maps a locale to the recogniser files on disk. Only the language part of the tag is compared, so
 * every English locale gets the same en-us model. A result is given only after all three paths
 * have been checked.
 */
#include "native/dictation/dictation_model.h"

#include <filesystem>

namespace orvane {

std::string dictation_language(std::string_view locale) {
  std::string language;
  for (char c : locale) {
    if (c == '-' || c == '_') break;
    // Folds ASCII letters only, whatever the process locale: "EN_GB" gives "en".
    language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return language;
}

std::optional<DictationModel> find_dictation_model(std::string_view locale,
                                                   const std::string& model_dir) {
  if (dictation_language(locale) != "en" || model_dir.empty()) return std::nullopt;
  const std::filesystem::path root = std::filesystem::path(model_dir) / "en-us";
  DictationModel model{(root / "en-us").string(), (root / "en-us.lm.bin").string(),
                       (root / "cmudict-en-us.dict").string()};
  std::error_code error;
  // With an error_code these checks do not throw; a missing path just counts as absent.
  if (!std::filesystem::is_directory(model.acoustic, error) ||
      !std::filesystem::is_regular_file(model.language, error) ||
      !std::filesystem::is_regular_file(model.dictionary, error))
    return std::nullopt;
  return model;
}

const std::string& installed_model_dir() {
  static const std::string dir = ORVANE_POCKETSPHINX_MODELDIR;
  return dir;
}

}  // namespace orvane
