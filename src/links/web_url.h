#pragma once
// Absolute URLs read the way the web's URL standard reads them, for the cases the link
// decisions need: the scheme lowered, special schemes' hosts lowered (and converted to ASCII),
// default ports dropped, dot segments resolved, and the characters the standard encodes
// percent-encoded. `href` is the normalised text. Pure; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct WebUrl {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<std::string> host;      // none for URLs like "mailto:..."
  std::optional<int> port;              // none when absent or the scheme's default
  std::string path;                     // "/a/b", or the opaque path of "mailto:x"
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"
  std::string href;
};

// None when the text is not an absolute URL (no scheme, a bad host or port, ...).
std::optional<WebUrl> parse_web_url(std::string_view text);

// "%XX" as the byte it stands for; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace orvane
