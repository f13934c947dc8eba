#pragma once
// Deciding and performing "open this outside the application". Every link that leaves the
// application goes through open_url. Any thread.
#include "src/native/web_url.h"

#include <string>

namespace orvane {

// "mailto", or "https" with a host, an empty user name and no password.
bool is_external_url(const WebUrl& url);

// Hands the text to the default application (https and mailto only); false when refused.
bool open_url(const std::string& url);

}  // namespace orvane
