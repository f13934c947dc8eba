/*
 * Decides which parsed links count as external and hands link text to qx_open_url. Both ways of
 * opening pass the text through keep_mail_fields, which rebuilds a mail link's query from an allow
 * list. open_url_then keeps its callback on the heap until the launch reports, and
 * open_url_telling_page builds on it to cover refusals and later failures alike.
 */
#include "src/links/external_url.h"

#include <array>
#include <memory>
#include <string_view>

#include "native/core/bridge_contract.h"
#include "native/misc/qx_misc.h"
#include "src/host_base/web_messages.h"

namespace orvane {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_mailto(std::string_view url) {
  return url.size() >= 7 && ascii_lower(url.substr(0, 7)) == "mailto:";
}

// The fields a mail link may fill in. Others reach the mail program too, and some take
// "attach=" and the like as files to attach.
bool is_mail_field(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kFields{"subject", "body", "cc", "bcc"};
  // Decoded first, so an escaped spelling such as "%53ubject" still matches "subject" and its
  // field is kept.
  const std::string lowered = ascii_lower(percent_decode(name));
  for (std::string_view field : kFields)
    if (lowered == field) return true;
  return false;
}

}  // namespace

bool is_external_url(const WebUrl& url) {
  if (url.scheme == "mailto") return true;
  return url.scheme == "https" && url.host && !url.host->empty() && url.username.empty() &&
         url.password.empty();
}

std::string keep_mail_fields(std::string_view url) {
  if (!is_mailto(url)) return std::string(url);
  // The fragment is set aside first, so a "?" after "#" isn't taken for the query.
  const std::string_view head = url.substr(0, url.find('#'));
  const std::string_view fragment = url.substr(head.size());
  const std::size_t mark = head.find('?');
  if (mark == std::string_view::npos) return std::string(url);
  std::string out(head.substr(0, mark));
  std::string_view query = head.substr(mark + 1);
  // Written only before a kept piece, so no bare "?" is left when none qualifies:
  // "mailto:x?attach=f&cc=y" becomes "mailto:x?cc=y".
  char separator = '?';
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view piece = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    if (piece.empty() || !is_mail_field(piece.substr(0, piece.find('=')))) continue;
    out += separator;
    out += piece;
    separator = '&';
  }
  out += fragment;
  return out;
}

bool open_url(const std::string& url) {
  return qx_open_url(c_string(keep_mail_fields(url)).c_str(), nullptr, nullptr);
}

bool open_url_then(const std::string& url, std::function<void(bool opened)> done) {
  using Done = std::function<void(bool)>;
  auto owned = std::make_unique<Done>(std::move(done));
  const auto report = [](void* context, bool opened) {
    // Takes the callback back into ownership, so it is freed after its one run.
    const std::unique_ptr<Done> finish(static_cast<Done*>(context));
    if (*finish) (*finish)(opened);
  };
  // On refusal `owned` still holds the callback and frees it on return.
  if (!qx_open_url(c_string(keep_mail_fields(url)).c_str(), report, owned.get())) return false;
  (void)owned.release();  // the report owns it now
  return true;
}

bool open_url_telling_page(const std::string& url) {
  const auto tell_page = [url](bool opened) {
    if (!opened) send_to_web(WebMessage::link_failed(url));
  };
  if (open_url_then(url, tell_page)) return true;
  // A refusal never reaches the callback, so it is run here by hand.
  tell_page(false);
  return false;
}

}  // namespace orvane
