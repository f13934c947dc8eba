#pragma once
// What a request for a new window opens instead: never a window. An external link goes to the
// default application; a link to one of the application's own pages goes to the same page on
// the public web site; anything else opens nothing. Pure.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The URL to hand to open_url, or none. `site_base` has no trailing "/".
std::optional<std::string> new_window_target(std::string_view url, std::string_view site_base);

}  // namespace orvane
