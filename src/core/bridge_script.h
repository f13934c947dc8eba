#pragma once
// The page bridge: the per-process invoke key, the script that gives the top frame its frozen
// window.__ORVANE_BRIDGE__, and the rule a page message must meet before it reaches the
// command gate. Pure apart from invoke_key(); any thread.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The name of the script message handler the bridge posts to.
inline constexpr const char* kBridgeHandlerName = "orvane";

// 16 bytes from the kernel's entropy, as 20 base-85 (Z85) characters; made once per process.
// Empty when no entropy could be had (the bridge then accepts nothing).
const std::string& invoke_key();

// Z85 text of `bytes` (length a multiple of 4).
std::string z85_encode(std::string_view bytes);

// The document-start script: holds `key` in its closure only and defines the frozen bridge
// { invoke, serviceBase, siteBase } on window. Every text is embedded as a JSON string.
std::string bridge_script(std::string_view key, std::string_view service_base,
                          std::string_view site_base);

struct PageMessageOrigin {
  std::optional<std::string> key;  // as sent; none when absent or not a text
  std::string page_uri;            // the web view's current URI
  bool from_main_view = false;     // the view is window "main"'s
};

// True only with the right key (compared in constant time), from window "main"'s view, on a
// page of our own scheme with host "localhost" and no port.
bool page_message_accepted(const PageMessageOrigin& origin, std::string_view expected_key);

}  // namespace orvane
