/*
 * Drives the HTTPS client against the suite's test service and checks which certificates it
 * accepts, what it sends and when it goes through a proxy. The tests on HttpClientTest share
 * service_ and steer the client through environment variables, which are cleared after each test.
 * Where a request must not get through, they look for an absent answer, which is something other
 * than an HTTP error with a status. The test of the root certificates sends nothing and counts PEM
 * blocks instead.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "native/core/loopback_host.h"
#include "src/session/http_client.h"
#include "tests/session/stand_in.h"

namespace orvane {
namespace {

class HttpClientTest : public testing::StandInSuite {
 protected:
  // These are the variables the tests here set, so a test that sets another one has to add it.
  // GoogleTest runs TearDown even after a failed ASSERT, where an unsetenv at the end of the test
  // body would be skipped. The variables are removed, not put back to an earlier value.
  void TearDown() override {
    for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE", "HTTPS_PROXY",
                             "NO_PROXY", "ORVANE_TEST_CA"}) {
      unsetenv(name);
    }
  }
  static std::string url(const std::string& path) { return service_->base_url() + path; }
};

// A hashed certificate folder holding only the test CA, as SSL_CERT_DIR expects.
std::string hashed_ca_dir(const std::string& ca_path) {
  const std::string dir = std::filesystem::temp_directory_path() / "orvane-session-ca-dir";
  std::filesystem::create_directories(dir);
  FILE* file = std::fopen(ca_path.c_str(), "r");
  X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  char name[32];
  // OpenSSL finds a certificate in such a folder by its subject hash: eight hex digits, a dot and
  // a number that counts up from 0 for equal hashes. A hash of 0x1a2b would give 00001a2b.0, and a
  // single certificate needs no more than .0.
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
  X509_free(cert);
  // The folder has a fixed name and is left in place, so a copy from an earlier run may already be
  // there.
  std::filesystem::copy_file(ca_path, dir + "/" + name,
                             std::filesystem::copy_options::overwrite_existing);
  return dir;
}

// A default ClientTrust names no extra roots, so the handshake has to fail even when OpenSSL's or
// curl's own variables point at the test CA.
TEST_F(HttpClientTest, ReleaseTrustRefusesTheTestCaWhateverTheEnvironmentSays) {
  const std::string ca = service_->ca_path();
  const std::string dir = hashed_ca_dir(ca);
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> env;
  };
  const Case cases[] = {
      {"plain", {}},
      {"SSL_CERT_FILE", {{"SSL_CERT_FILE", ca}}},
      {"SSL_CERT_DIR", {{"SSL_CERT_DIR", dir}}},
      {"CURL_CA_BUNDLE", {{"CURL_CA_BUNDLE", ca}}},
      {"all three", {{"SSL_CERT_FILE", ca}, {"SSL_CERT_DIR", dir}, {"CURL_CA_BUNDLE", ca}}},
  };
  for (const auto& c : cases) {
    // The variables are set before the client is made and stay until the request is over, so they
    // would show whether they were read at creation or at the request.
    for (const auto& [name, value] : c.env) setenv(name, value.c_str(), 1);
    auto client = http_client_with_trust(ClientTrust{});
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->post_json(url("/v1/mac/refresh"), R"({"refresh_token":"x"})")) << c.what;
    for (const auto& [name, value] : c.env) unsetenv(name);
  }
  EXPECT_TRUE(service_->requests_to("/v1/mac/refresh").empty()) << "nothing may reach the service";
}

TEST_F(HttpClientTest, TestTrustReachesTheServiceWithItsHeadersAndNoCookie) {
  // Replaces one answer by a 200 that sets a cookie. With times at 1 the second request gets the
  // service's own reply to the token x, a 401.
  service_->fault({{"path", "/v1/mac/refresh"},
                   {"status", 200},
                   {"body", {{"ok", true}}},
                   {"headers", {{"set-cookie", "probe=1; Path=/"}}},
                   {"times", 1}});
  auto client = http_client_with_trust(ClientTrust{service_->ca_pem()});
  ASSERT_TRUE(client);
  // Two requests on one client: the cookie of the first answer must not come back.
  for (long expected : {200L, 401L}) {
    const auto answer = client->post_json(url("/v1/mac/refresh"), R"({"refresh_token":"x"})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, expected);
  }
  const auto seen = service_->requests_to("/v1/mac/refresh");
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& request : seen) {
    const auto& headers = request["headers"];
    EXPECT_EQ(headers.value("user-agent", ""), "Orvane-Mac/1.0.8");
    EXPECT_EQ(headers.value("accept", ""), "*/*");
    EXPECT_EQ(headers.value("content-type", ""), "application/json");
    EXPECT_FALSE(headers.contains("cookie"));
    EXPECT_FALSE(headers.contains("authorization"));
    EXPECT_EQ(request.value("body", ""), R"({"refresh_token":"x"})");
  }
}

TEST_F(HttpClientTest, TheTestBuildsClientTrustsOrvaneTestCa) {
  {
    auto client = http_client();
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->post_json(url("/v1/mac/refresh"), "{}")) << "without ORVANE_TEST_CA";
  }
  // The client made before this line was refused and the one made after it gets an answer, which
  // shows that the trust comes from the variable.
  setenv("ORVANE_TEST_CA", service_->ca_path().c_str(), 1);
  auto client = http_client();
  ASSERT_TRUE(client);
  const auto answer = client->post_json(url("/v1/mac/refresh"), "{}");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);
}

TEST(HttpClientTrust, ExtraRootsCountOnlyForLoopbackHosts) {
  // Counts certificates by their BEGIN lines only, so the extra root below needs no real
  // certificate inside: AA== is enough.
  const auto count = [](const std::string& pem) {
    size_t n = 0;
    for (size_t at = pem.find("BEGIN CERTIFICATE"); at != std::string::npos;
         at = pem.find("BEGIN CERTIFICATE", at + 1))
      ++n;
    return n;
  };
  const std::string extra = "-----BEGIN CERTIFICATE-----\nAA==\n-----END CERTIFICATE-----\n";
  const size_t built_in = count(trusted_roots_for("api.orvane.app", ClientTrust{}));
  // This number has to change together with the built-in set of roots.
  EXPECT_EQ(built_in, 148u);
  struct Case {
    const char* host;
    bool loopback;
  };
  // Other addresses that start with 127 count as loopback too, and ::1 does with or without
  // brackets. A name that merely begins like a loopback host does not, as 127.0.0.1.example shows.
  const Case cases[] = {{"127.0.0.1", true},
                        {"127.1.2.3", true},
                        {"localhost", true},
                        {"[::1]", true},
                        {"::1", true},
                        {"api.orvane.app", false},
                        {"128.0.0.1", false},
                        {"127.0.0.1.example", false},
                        {"localhost.example", false},
                        {"[::2]", false},
                        {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
    // With 148 built-in roots this expects 149 for localhost and 148 for 128.0.0.1.
    EXPECT_EQ(count(trusted_roots_for(c.host, ClientTrust{extra})), built_in + (c.loopback ? 1 : 0))
        << c.host;
  }
}

TEST_F(HttpClientTest, ProxyFromTheEnvironmentAndNoProxy) {
  // The proxy's port refuses connections, so a request sent through it fails while one that goes
  // direct is answered.
  const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(testing::refused_port());
  setenv("HTTPS_PROXY", dead_proxy.c_str(), 1);
  {
    auto client = http_client_with_trust(ClientTrust{service_->ca_pem()});
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->post_json(url("/v1/mac/refresh"), "{}"))
        << "the request must go through the proxy";
  }
  // HTTPS_PROXY is still set here, so an answer can only come from the exemption.
  setenv("NO_PROXY", "127.0.0.1", 1);
  {
    auto client = http_client_with_trust(ClientTrust{service_->ca_pem()});
    ASSERT_TRUE(client);
    const auto answer = client->post_json(url("/v1/mac/refresh"), "{}");
    ASSERT_TRUE(answer) << "NO_PROXY names the service host, so it goes direct";
    EXPECT_EQ(answer->status, 401);
  }
}

TEST_F(HttpClientTest, RefusedPortIsASendFailure) {
  // The test CA is trusted here, so the missing answer comes from the connection and not from the
  // certificate.
  auto client = http_client_with_trust(ClientTrust{service_->ca_pem()});
  ASSERT_TRUE(client);
  const std::string dead =
      "https://127.0.0.1:" + std::to_string(testing::refused_port()) + "/v1/mac/refresh";
  EXPECT_FALSE(client->post_json(dead, "{}"));
}

}  // namespace
}  // namespace orvane
