#pragma once
// The orvane:// scheme on a web context: serves the embedded web client under
// orvane://localhost, with the content-security policy on every HTML page. Main thread.
#include <webkit2/webkit2.h>

namespace orvane {

inline constexpr const char* kAssetScheme = "orvane";
inline constexpr const char* kStartPage = "orvane://localhost/index.html";

// Registers the scheme handler and marks the scheme secure and CORS-enabled (without both,
// crypto.subtle is missing and top-level loads may bypass the handler).
void register_asset_scheme(WebKitWebContext* context);

}  // namespace orvane
