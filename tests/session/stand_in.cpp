/*
 * Runs the node service as a child process and talks to it through curl. start() fills in the base
 * URL and CA path that call() needs, so steering is possible only once it has returned.
 * requests(), reset(), fault() and set() all go through call(). StandInSuite keeps one instance in
 * a static pointer for a whole suite and resets it before each test.
 */
#include "tests/session/stand_in.h"
#include "tests/time_scale.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; posix_spawnp below passes it on, so node inherits
// the test's environment.
extern char** environ;

namespace orvane::testing {
namespace {

// Sign-out tells the service on a worker of its own, which may still be talking to the stand-in
// when a test program ends: OpenSSL's clean-up at exit would free its locks under that worker.
[[maybe_unused]] const bool kOpenSslOutlivesTheWorkers =
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// A file that cannot be opened gives an empty string, which start() then rejects as not being a
// JSON object.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// curl may deliver a body in several pieces, hence the append. Returning anything but the full
// byte count would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

size_t collect_header(char* data, size_t size, size_t count, void* user) {
  // curl passes one header line per call without a terminating null, so it is copied before any
  // string function sees it.
  std::string line(data, size * count);
  // 9 is the length of "location:". Case is ignored because header names may arrive in any case,
  // in lower case over HTTP/2.
  if (line.size() > 9 && strncasecmp(line.c_str(), "location:", 9) == 0) {
    std::string value = line.substr(9);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    *static_cast<std::string*>(user) = value;
  }
  return size * count;
}

}  // namespace

std::unique_ptr<StandIn> StandIn::start(int lifetime_seconds) {
  char pattern[] = "/tmp/orvane-session-stand-in-XXXXXX";
  // mkdtemp writes the real name over the X's, so pattern must be a writable array.
  if (!mkdtemp(pattern)) return nullptr;
  // From here on each early return runs the destructor, which stops a started child and removes
  // the folder.
  auto service = std::unique_ptr<StandIn>(new StandIn);
  service->state_dir_ = pattern;
  const std::string server = std::string(ORVANE_SOURCE_DIR) + "/tools/stand-in-service/server.mjs";
  // The service ends itself after its lifetime: a busy machine (or TSan) stretches the tests
  // it serves, so the lifetime stretches with them.
  const std::string lifetime = std::to_string(
      orvane::testing::scaled(std::chrono::seconds(lifetime_seconds)).count() / 1000);
  const char* argv[] = {"node",       server.c_str(),   "--state-dir", service->state_dir_.c_str(),
                        "--lifetime", lifetime.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only stdout is discarded; stderr stays inherited, so node's error messages reach the test
  // output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int rc =
      posix_spawnp(&service->pid_, "node", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return nullptr;

  const std::string state_file = service->state_dir_ + "/state.json";
  // The service renames the file in whole once it listens.
  if (!orvane::testing::eventually([&] { return std::filesystem::exists(state_file); },
                                   std::chrono::seconds(15), std::chrono::milliseconds(50))) {
    std::fprintf(stderr, "stand-in service wrote no %s within %lld ms\n", state_file.c_str(),
                 static_cast<long long>(orvane::testing::scaled(std::chrono::seconds(15)).count()));
    return nullptr;
  }
  // The false turns off exceptions: unreadable text becomes a discarded value, which is_object()
  // rejects.
  const Json info = Json::parse(read_file(state_file), nullptr, false);
  if (!info.is_object()) return nullptr;
  service->base_url_ = info.value("baseUrl", "");
  service->ca_path_ = info.value("caPath", "");
  service->update_key_ = info.value("updateKey", "");
  return service;
}

StandIn::~StandIn() {
  // pid_ starts at -1, and kill(-1, ...) would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits until the child has ended, so it is reaped and can no longer write into the folder
    // removed next.
    waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  if (!state_dir_.empty()) std::filesystem::remove_all(state_dir_, ignored);
}

std::string StandIn::ca_pem() const {
  return read_file(ca_path_);
}

PlainAnswer StandIn::call(const std::string& method, const std::string& path_or_url,
                          const std::string& body) const {
  PlainAnswer answer;
  CURL* h = curl_easy_init();
  const std::string url =
      path_or_url.starts_with("https://") ? path_or_url : base_url_ + path_or_url;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_CAINFO, ca_path_.c_str());
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  // Keeps curl from using signals for timeouts, which matters because tests call the service while
  // other threads run.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (method == "POST") {
    // curl keeps only the pointer; body outlives the transfer because curl_easy_perform runs
    // before this method returns.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer.location);
  // On failure status stays 0, though body may already hold part of an answer.
  if (curl_easy_perform(h) == CURLE_OK)
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  // The list must live until the transfer is over, since curl does not copy it.
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
  return answer;
}

Json StandIn::requests() const {
  const Json all = Json::parse(call("GET", "/__control/requests").body, nullptr, false);
  // A failed call gives an empty array, the same as when nothing was recorded.
  return all.is_array() ? all : Json::array();
}

Json StandIn::requests_to(const std::string& path) const {
  Json out = Json::array();
  for (const auto& request : requests()) {
    if (request.value("path", "") == path) out.push_back(request);
  }
  return out;
}

void StandIn::reset() const {
  call("POST", "/__control/reset", "{}");
}
void StandIn::fault(const Json& fault) const {
  call("POST", "/__control/fault", fault.dump());
}
void StandIn::set(const std::string& key, const Json& value) const {
  // nlohmann::json turns this list of string-led pairs into an object; value may be any JSON,
  // including null.
  call("POST", "/__control/set", Json{{"key", key}, {"value", value}}.dump());
}

int refused_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is still 0 here, so the system picks a free one, and getsockname must read it before
  // the socket is closed.
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

StandIn* StandInSuite::service_ = nullptr;

void StandInSuite::SetUpTestSuite() {
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // The raw pointer owns the service until TearDownTestSuite deletes it. A failed start leaves it
  // null, which SetUp reports in each test.
  service_ = StandIn::start().release();
}

void StandInSuite::TearDownTestSuite() {
  delete service_;
  service_ = nullptr;
}

void StandInSuite::SetUp() {
  ASSERT_NE(service_, nullptr) << "stand-in service did not start";
  service_->reset();
}

}  // namespace orvane::testing
