#pragma once
// Where a navigation of window "main" may go: the application's own pages stay in the view;
// an external link (mailto, or https with a host and no credentials) is handed to the default
// application and the navigation refused; everything else is refused silently. Pure.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Our scheme with the host exactly "localhost".
bool is_app_url(std::string_view url);

struct NavigationDecision {
  bool allow = false;
  std::optional<std::string> open_externally;  // the normalised URL to hand to open_url
};

NavigationDecision decide_navigation(std::string_view url);

}  // namespace orvane
