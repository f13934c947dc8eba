#include "native/core/main_thread.h"
#include "native/misc/qx_misc.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

// One exec argument holds at most 128 KiB, and the launch fails after this call has answered:
// far longer addresses are refused here, where the caller still hears of it.
constexpr std::size_t kMaxUrlBytes = 32 * 1024;

bool has_allowed_scheme(std::string_view url) {
  return url.starts_with("https:") || url.starts_with("mailto:");
}

// Only the characters a URI may hold (RFC 3986): a space, a quote or a raw non-ASCII byte
// makes the text not a URL, as the platform's URL reader would also say.
bool is_uri_text(std::string_view url) {
  static constexpr std::string_view kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  return !url.empty() && url.find_first_not_of(kAllowed) == std::string_view::npos;
}

struct Launch {
  qx_open_url_done done;
  void* context;
};

void launched(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri_finish(result, &error);
  if (!opened) {
    g_warning("no default application opened a link: %s", error ? error->message : "unknown");
    g_clear_error(&error);
  }
  if (launch->done) launch->done(launch->context, opened);
}

void launch_default(const std::string& url, Launch* launch) {
  // GIO starts the handler's Exec line with the URL as one argument; no shell is involved.
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, launched, launch);
}

}  // namespace

extern "C" bool qx_open_url(const char* url, qx_open_url_done done, void* context) {
  const std::string text = url ? url : "";
  if (text.size() > kMaxUrlBytes) return false;
  if (!is_uri_text(text) || !g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  if (!has_allowed_scheme(text)) return false;
  auto* launch = new Launch{done, context};
  orvane::run_on_main([text, launch] { launch_default(text, launch); });
  return true;
}
