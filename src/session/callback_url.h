#pragma once
// Reading the callback URL that ends the sign-in window: orvane-mac://signed-in?state=..&code=..
// Pure functions, any thread. Every buffer this code fills with the authorization code is
// wiped before it is released; the caller wipes the URL bytes and the returned code.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view kCallbackScheme = "orvane-mac";
inline constexpr std::string_view kCallbackHost = "signed-in";

// The parts of an absolute URL that the callback check looks at, as views into the URL text.
struct UrlParts {
  std::string scheme;  // lower-cased, as URL parsers normalise it
  std::string_view host;
  std::string_view query;  // without "?", empty when there is none
};

// Splits an absolute URL (scheme ":" ["//" authority] path ["?" query] ["#" fragment]); nothing
// when the text is not a URL (no valid scheme, control characters or spaces, a bad port).
std::optional<UrlParts> split_url(std::string_view url);

// Form-urlencoded decoding of one name or value, appended to `out` so that no temporary copy of a
// secret is made: "+" is a space, "%XX" a byte; a "%" not followed by two hex digits stays as it
// is.
void form_decode_into(std::string_view text, std::string& out);

bool is_valid_utf8(std::string_view bytes);

// The authorization code of a callback URL whose scheme, host and `state` (the last occurrence
// counts) match and whose `code` is 4..99 bytes starting with "mc1_"; nothing otherwise (the
// command answers "sign-in failed").
std::optional<std::string> callback_code(std::string_view callback,
                                         std::string_view expected_state);

}  // namespace orvane
