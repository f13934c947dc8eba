/*
 * Sends one JSON POST over https through a libcurl handle and turns the outcome into a status with
 * its body, or nothing. The factory gathers extra roots and the proxy choice before the client
 * exists; post_json then applies both to the handle, picking the roots by the URL's host. During
 * the transfer libcurl calls back into collect_body for the answer and, when one was given, into
 * the caller's keep_going. The answer buffer grows through append_secret and is wiped on failure;
 * on success it passes to the caller.
 */
#include "src/session/http_client.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "native/core/loopback_host.h"
#include "src/session/public_roots.h"
#include "src/session/secret_text.h"

namespace orvane {
namespace {

// Answers larger than this are not device-session answers; the transfer is abandoned.
constexpr size_t kMaxAnswerBytes = 1 << 20;

// libcurl's global setup has to finish before a handle is made; call_once lets one thread run it
// while others that arrive meanwhile wait.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning fewer bytes than were offered makes curl_easy_perform fail, so post_json wipes what
// had arrived and gives nothing. A body of exactly 1,048,576 bytes still passes; one byte more
// does not.
size_t collect_body(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const size_t bytes = size * count;
  if (body->size() + bytes > kMaxAnswerBytes) return 0;  // aborts the transfer
  append_secret(*body, data, bytes);
  return bytes;
}

// Copies the value, since a later change to the environment may overwrite the text getenv points
// to. A variable set to nothing comes back as an empty string, which choose_proxy treats like an
// unset one.
std::optional<std::string> env_lookup(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

#if ORVANE_TEST_HOOKS
// A file that cannot be read leaves the PEM text empty, and trusted_roots_for then adds nothing.
ClientTrust build_trust() {
  ClientTrust trust;
  if (const char* path = std::getenv("ORVANE_TEST_CA"); path && *path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    trust.loopback_roots_pem = text.str();
  }
  return trust;
}
#else
ClientTrust build_trust() {
  return {};
}
#endif

}  // namespace

std::string trusted_roots_for(std::string_view host, const ClientTrust& trust) {
  std::string pem(public_roots_pem());
  if (!trust.loopback_roots_pem.empty() && is_loopback_host(host)) {
    // Keeps the first extra certificate's BEGIN line on a line of its own even if the built-in
    // text does not end with a newline.
    pem.push_back('\n');
    pem.append(trust.loopback_roots_pem);
  }
  return pem;
}

HttpClient::HttpClient(CURL* handle, ClientTrust trust, ProxyChoice proxy)
    : handle_(handle), trust_(std::move(trust)), proxy_(std::move(proxy)) {}

// Ownership of the handle moves along: the source keeps null, so its destructor frees nothing and
// its post_json gives nothing.
HttpClient::HttpClient(HttpClient&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      trust_(std::move(other.trust_)),
      proxy_(std::move(other.proxy_)) {}

HttpClient::~HttpClient() {
  if (handle_) curl_easy_cleanup(handle_);
}

std::optional<HttpClient> http_client() {
  return http_client_with_trust(build_trust());
}

std::optional<HttpClient> http_client_with_trust(ClientTrust trust) {
  init_curl_once();
  CURL* handle = curl_easy_init();
  if (!handle) return std::nullopt;
  HttpClient client(handle, std::move(trust),
                    choose_proxy("https", env_lookup, read_system_proxy()));
  return client;
}

std::optional<HttpAnswer> HttpClient::post_json(const std::string& url, std::string_view json_body,
                                                const std::function<bool()>& keep_going) {
  if (!handle_) return std::nullopt;
  CURL* h = handle_;
  const std::string roots = trusted_roots_for(url_host(url), trust_);
  // With CURL_BLOB_COPY libcurl takes its own copy, so the handle does not depend on `roots` after
  // this call returns.
  curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_COPY};
  HttpAnswer answer;
  // Puts the body on the heap from the start, so moving the answer out hands over this buffer
  // instead of copying bytes out of a short-string buffer.
  answer.body.reserve(16 * 1024);

  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: */*");
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip

  // One refused option clears this flag for good and the request is never sent, so a libcurl that
  // rejects a TLS or trust setting cannot go on with weaker ones.
  bool configured = headers != nullptr;
  auto set = [&](CURLoption option, auto value) {
    if (curl_easy_setopt(h, option, value) != CURLE_OK) configured = false;
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTP_VERSION,
      static_cast<long>(CURL_HTTP_VERSION_1_1));  // ALPN then offers only http/1.1
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // Both must be cleared, or libcurl falls back to the system bundle and directory.
  set(CURLOPT_CAINFO, static_cast<char*>(nullptr));
  set(CURLOPT_CAPATH, static_cast<char*>(nullptr));
  set(CURLOPT_CAINFO_BLOB, &blob);
  set(CURLOPT_PROXY_CAINFO, static_cast<char*>(nullptr));
  set(CURLOPT_PROXY_CAPATH, static_cast<char*>(nullptr));
  set(CURLOPT_PROXY_CAINFO_BLOB, &blob);
  set(CURLOPT_SSL_OPTIONS, 0L);  // never the native CA store
  set(CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
  set(CURLOPT_USERAGENT, kServiceUserAgent);
  set(CURLOPT_HTTPHEADER, headers);
  // An explicit (possibly empty) proxy: libcurl must not pick up its own choice from elsewhere.
  set(CURLOPT_PROXY, proxy_.proxy.c_str());
  set(CURLOPT_NOPROXY,
      proxy_.no_proxy.empty() ? static_cast<const char*>(nullptr) : proxy_.no_proxy.c_str());
  set(CURLOPT_POST, 1L);
  set(CURLOPT_POSTFIELDS, json_body.data());
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()));
  set(CURLOPT_WRITEFUNCTION, collect_body);
  set(CURLOPT_WRITEDATA, &answer.body);
  if (keep_going) {
    // Asked once the whole request is sent, so the service always sees it.
    curl_xferinfo_callback ask = [](void* data, curl_off_t, curl_off_t, curl_off_t up_total,
                                    curl_off_t up_now) -> int {
      // The total is 0 until libcurl knows the upload size. For a 300-byte body, 120 sent bytes
      // continue without asking; at 300 the caller is asked, and a false answer returns 1, which
      // aborts the transfer. An empty body keeps the total at 0, so the question is never put.
      if (up_total <= 0 || up_now < up_total) return 0;
      return (*static_cast<const std::function<bool()>*>(data))() ? 0 : 1;
    };
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, ask);
    set(CURLOPT_XFERINFODATA, const_cast<std::function<bool()>*>(&keep_going));
  }

  std::optional<HttpAnswer> result;
  if (configured && curl_easy_perform(h) == CURLE_OK &&
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status) == CURLE_OK) {
    result = std::move(answer);
  } else {
    wipe_string(answer.body);
  }
  // The handle must not keep pointers into buffers that go away here.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, static_cast<char*>(nullptr));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
  // The list is freed only after the handle has let go of it above.
  curl_slist_free_all(headers);
  return result;
}

}  // namespace orvane
