#pragma once
// Deciding and performing "open this outside the application". Every link that leaves the
// application goes through open_url. Any thread.
#include "src/links/web_url.h"

#include <functional>
#include <string>
#include <string_view>

namespace orvane {

// "mailto", or "https" with a host, an empty user name and no password.
bool is_external_url(const WebUrl& url);

// A "mailto:" text with only its subject, body, cc and bcc fields (names compared after
// percent-decoding, in any case); the address and any other text unchanged.
std::string keep_mail_fields(std::string_view url);

// Hands the text to the default application (https and mailto only, mail links through
// keep_mail_fields); false when refused.
bool open_url(const std::string& url);

// The same, and `done` hears on the main thread whether a default application was started;
// it is not called when this answers false.
bool open_url_then(const std::string& url, std::function<void(bool opened)> done);

// open_url for links the user chose outside the page (a menu item, a link in a reply): when
// the link is refused or nothing could open it, the page is told ("link-failed"), so that it
// can show the address.
bool open_url_telling_page(const std::string& url);

}  // namespace orvane
