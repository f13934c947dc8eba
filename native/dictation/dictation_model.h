#pragma once
// Which recogniser model a locale uses. Only an English model exists on this platform.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct DictationModel {
  std::string acoustic;    // the acoustic model folder (-hmm)
  std::string language;    // the language model (-lm)
  std::string dictionary;  // the pronunciation dictionary (-dict)
};

// The lower-cased language of a tag: the part before the first "-" or "_".
std::string dictation_language(std::string_view locale);

// The model for `locale` under `model_dir` (the package's model folder), when its files exist.
std::optional<DictationModel> find_dictation_model(std::string_view locale,
                                                   const std::string& model_dir);

// The model folder of the installed package.
const std::string& installed_model_dir();

}  // namespace orvane
