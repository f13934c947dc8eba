#pragma once
// The texts of the one-time move's two alerts, in the user's first preferred language.
#include <string>
#include <string_view>

namespace orvane {

struct MoveTexts {
  const char* retry;
  const char* quit;
  const char* newer;
  const char* older;
  const char* failure_title;
  const char* choice_title;
  const char* failure_message;
  const char* choice_message;
};

// The tag is cut at its first "-" or "_"; two letters matching a table language choose it
// ("nb", "nn" and "no" are Norwegian), anything else is English.
const MoveTexts& move_texts_for(std::string_view language_tag);

}  // namespace orvane
