#pragma once
// Device sign-in: the sign-in page in the sign-in window with PKCE, the code exchange, the
// stored session and the first access token. Runs on a worker thread and blocks there while
// the window is shown (the window itself lives on the main thread).
#include <string>

#include "src/host_base/command_result.h"
#include "src/session/session_context.h"

namespace orvane {

// "{site}/mac/sign-in?challenge=..&state=.."; empty when the site's base address is not a URL
// with a host (the command then answers "sign-in").
std::string sign_in_page_url(const std::string& site_base, const std::string& challenge,
                             const std::string& state);

// {"signedIn", "account"}, or "sign-in", "cancelled", "sign-in failed", "network", "expired",
// "keychain write failed".
CommandResult session_sign_in(SessionContext& ctx);

}  // namespace orvane
