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

// A notice the host shows when a page's web process is gone for good: what happened, what is
// safe, and the one button that is the way out.
struct StoppedPageTexts {
  std::string_view title;
  std::string_view body;
  std::string_view button;
};

// Window "main" after its page stopped more often than it is loaded again: "Reload".
StoppedPageTexts page_stopped_texts(std::string_view language);
// The sign-in window after its page stopped: "Close and try again".
StoppedPageTexts sign_in_stopped_texts(std::string_view language);
// The same two for the process environment's preferred languages.
StoppedPageTexts page_stopped_texts_for_desktop();
StoppedPageTexts sign_in_stopped_texts_for_desktop();

}  // namespace orvane
