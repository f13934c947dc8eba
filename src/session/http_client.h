#pragma once
// The service HTTP client of the device-session operations (code exchange, refresh, sign-out).
// A client is built within each operation just before its request and dropped at its end:
// nothing is pooled or kept (no connection, no cookie, no cached answer). HTTP/1.1 over TLS 1.2+,
// one 30 s deadline for the whole request, User-Agent "Orvane-Mac/1.0.8", proxies from the
// environment and the desktop settings, and trust only in the public roots compiled into the
// program. A client belongs to the thread that built it; two operations use two clients.
#include <curl/curl.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/session/proxy_choice.h"

namespace orvane {

inline constexpr const char* kServiceUserAgent = "Orvane-Mac/1.0.8";
inline constexpr long kRequestTimeoutMs = 30'000;

// Roots beyond the built-in ones. Only test builds fill it (from ORVANE_TEST_CA), and those roots
// count only for loopback hosts.
struct ClientTrust {
  std::string loopback_roots_pem;
};

struct HttpAnswer {
  long status = 0;
  std::string body;  // the whole body; the caller wipes it once read
};

class HttpClient {
 public:
  HttpClient(CURL* handle, ClientTrust trust, ProxyChoice proxy);
  HttpClient(HttpClient&& other) noexcept;
  HttpClient& operator=(HttpClient&&) = delete;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // POST of a JSON body to a full https URL. Nothing when the request cannot be sent, TLS or the
  // proxy fails, or the deadline passes (callers answer "network"); any HTTP status is an answer.
  // The body is sent from the caller's buffer, never copied. `keep_going`, when given, is asked
  // once the request is sent, and then about once a second while the server sends nothing;
  // false ends the request, which then gives nothing.
  std::optional<HttpAnswer> post_json(const std::string& url, std::string_view json_body,
                                      const std::function<bool()>& keep_going = {});

 private:
  CURL* handle_;
  ClientTrust trust_;
  ProxyChoice proxy_;
};

// The client of this build: release builds trust the built-in roots only; test builds also trust
// the PEM file named by ORVANE_TEST_CA for loopback hosts. Nothing when it cannot be built
// (callers answer "network").
std::optional<HttpClient> http_client();
// A client with explicit extra trust (tests; `{}` is exactly the release trust).
std::optional<HttpClient> http_client_with_trust(ClientTrust trust);

// The PEM text trusted for a request to `host`.
std::string trusted_roots_for(std::string_view host, const ClientTrust& trust);

}  // namespace orvane
