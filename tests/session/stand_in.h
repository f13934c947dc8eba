#pragma once
// The stand-in service for C++ tests: starts `node tools/stand-in-service/server.mjs` in a
// temporary state folder, waits for its state.json and steers it through /__control/*. The
// service stops when this object goes away (and by itself after its lifetime).
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "src/host_base/command_result.h"

namespace orvane::testing {

struct PlainAnswer {
  long status = 0;  // 0 when nothing came back
  std::string body;
  std::string location;  // the Location header, when there is one
};

class StandIn {
 public:
  // Nothing when node or the service cannot be started within 15 s.
  static std::unique_ptr<StandIn> start(int lifetime_seconds = 300);
  ~StandIn();

  const std::string& base_url() const { return base_url_; }
  const std::string& ca_path() const { return ca_path_; }
  // Base64 of the update feed's minisign public-key file.
  const std::string& update_key() const { return update_key_; }
  std::string ca_pem() const;

  // A plain request trusting the test CA, redirects not followed.
  PlainAnswer call(const std::string& method, const std::string& path_or_url,
                   const std::string& body = {}) const;

  Json requests() const;
  // Recorded requests to `path`, in order.
  Json requests_to(const std::string& path) const;
  void reset() const;
  void fault(const Json& fault) const;
  void set(const std::string& key, const Json& value) const;

 private:
  pid_t pid_ = -1;
  std::string state_dir_;
  std::string base_url_;
  std::string ca_path_;
  std::string update_key_;
};

// A loopback port on which nothing listens (bound, then closed).
int refused_port();

// Test suites that share one stand-in service; every test starts on a reset service. The
// desktop proxy settings of the machine running the tests are kept out (memory backend).
class StandInSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static StandIn* service_;
};

}  // namespace orvane::testing
