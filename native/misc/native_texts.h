#pragma once
// The few texts the host draws itself, before or beside the web client, in the 11 languages of
// the text catalogue. The language follows the desktop's preferred languages.
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The first tag whose base language has texts ("no" and "nn" read as "nb"); "en" otherwise.
std::string_view native_text_language(const std::vector<std::string>& preferred);

// The title of the sign-in window.
std::string_view sign_in_window_title(std::string_view language);

// The same for the process environment's preferred languages.
std::string_view sign_in_window_title_for_desktop();

}  // namespace orvane
