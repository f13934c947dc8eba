/*
 * Downloads one file over HTTPS with libcurl into memory. libcurl hands the body to collect piece
 * by piece, and the Sink carries the size bound in and the reason for an abort back out.
 * fetch_update_file then sorts the outcome in order: too large, transfer error, HTTP status, body.
 */
#include "native/update/update_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "native/core/loopback_host.h"

namespace orvane {
namespace {

struct EasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct Sink {
  std::vector<uint8_t>* body;
  size_t max_bytes;
  bool too_large = false;
};

// Returning fewer bytes than were offered makes libcurl stop with a write error. With a bound of
// 100 and 90 bytes held, a piece of 10 is taken and one of 11 aborts.
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->max_bytes) {
    sink->too_large = true;
    return 0;  // aborts the transfer
  }
  sink->body->insert(sink->body->end(), data, data + bytes);
  return bytes;
}

}  // namespace

Result<std::vector<uint8_t>> fetch_update_file(const std::string& url, const FetchLimits& limits,
                                               const std::string& loopback_ca_file) {
  // libcurl's global setup runs once per process, even when several threads make their first
  // download together.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return Status::failure("no HTTP client");
  CURL* h = easy.get();
  std::vector<uint8_t> body;
  Sink sink{&body, limits.max_bytes};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which does not suit a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  // Below 1 byte per second for stall_seconds ends the transfer.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
  if (limits.total_seconds > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.total_seconds);
  // Refuses at once when the server announces a size above the bound; collect covers a body whose
  // size was not announced.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(h, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Orvane-Updater");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  if (!loopback_ca_file.empty() && is_loopback_host(url_host(url))) {
    curl_easy_setopt(h, CURLOPT_CAINFO, loopback_ca_file.c_str());
    // Without this libcurl's default certificate folder would be trusted along with the given
    // file.
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }

  const CURLcode code = curl_easy_perform(h);
  long status = 0;  // 0 when no answer arrived
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Tested before the general error, because an abort by collect shows up there only as a write
  // error.
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return Status::failure("download is larger than allowed");
  if (code != CURLE_OK) return Status::failure(curl_easy_strerror(code));
  if (status < 200 || status > 299) return Status::failure("HTTP " + std::to_string(status));
  return body;
}

}  // namespace orvane
