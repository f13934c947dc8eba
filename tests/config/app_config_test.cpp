/*
 * Checks the application's built-in configuration: its names, command permissions, page
 * capability, content security policy and update section. The tests take their values from
 * app_context() and compare them mostly with literals, so a command added to a table has to be
 * counted here too. The policy test builds a policy from hosts of its own, then sets it in a copy
 * of the configuration to see what serving adds. The update test unwraps the public key through
 * two layers of base64.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <set>
#include <sstream>

#include "src/assets/embedded_assets.h"
#include "src/config/app_config.h"

namespace orvane {
namespace {

// EVP_DecodeBlock counts padding as zero bytes, so its result is a multiple of three and the
// trailing '=' must be taken off again. "QUI=" returns 3 with one pad, which leaves the two bytes
// "AB". Text that does not decode gives an empty string.
std::string base64_decode(const std::string& text) {
  std::string out(text.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return {};
  size_t pad = 0;
  while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

TEST(AppConfig, IdentityAndPermissions) {
  const AppConfig c = app_context();
  EXPECT_EQ(c.product_name, "Orvane");
  EXPECT_EQ(c.version, "1.0.8");
  EXPECT_EQ(c.identifier, ORVANE_BUNDLE_ID);
  EXPECT_EQ(c.package_name, "orvane-mac");

  ASSERT_EQ(application_commands().size(), 32u);
  // A set drops repeats, so 32 here as well shows that no command is listed twice.
  EXPECT_EQ(
      std::set<std::string>(application_commands().begin(), application_commands().end()).size(),
      32u);
  ASSERT_EQ(c.command_permissions.size(), 32u);
  std::set<std::string> names;
  for (const auto& p : c.command_permissions) {
    names.insert(p.allow);
    names.insert(p.deny);
    EXPECT_EQ(p.allow.find('_'), std::string::npos) << p.allow;
  }
  for (const char* expected : {"allow-app-info", "deny-app-info", "allow-reminders-take-responses",
                               "deny-reminders-take-responses", "allow-session-access-token"})
    EXPECT_TRUE(names.count(expected)) << expected;
  EXPECT_EQ(c.update_permissions,
            (std::vector<std::string>{"allow-check", "deny-check", "allow-download",
                                      "deny-download", "allow-install", "deny-install",
                                      "allow-download-and-install", "deny-download-and-install"}));
}

TEST(AppConfig, CapabilityGrantsExactlyTheCommandsToOwnPagesInWindowMain) {
  const Capability& cap = app_context().capability;
  EXPECT_EQ(cap.identifier, "main");
  EXPECT_EQ(cap.commands.size(), 36u);
  struct Case {
    const char* command;
    bool own_page;
    const char* window;
    bool allowed;
  };
  // Four refusals differ from the first row in one thing each: the window, the page's origin, a
  // capital letter, a trailing space. Command names are therefore matched whole and exactly.
  const std::vector<Case> cases = {
      {"app_info", true, "main", true},
      {"reminders_take_responses", true, "main", true},
      {"event_listen", true, "main", true},
      {"app_info", true, "sign-in", false},
      {"app_info", false, "main", false},
      {"App_info", true, "main", false},
      {"app_info ", true, "main", false},
      {"window_inner_size", true, "main", false},
      {"", true, "main", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(capability_allows(cap, c.command, c.own_page, c.window), c.allowed)
        << c.command << " " << c.window;
}

TEST(AppConfig, PolicyHasItsFifteenDirectivesInOrderAndServedPagesAddTheScriptHashes) {
  const std::string policy = content_security_policy(
      {"https://api.example.test", "img.example.test", "thumbs.example.test"});
  EXPECT_EQ(
      policy,
      "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob: https://img.example.test https://*.thumbs.example.test; font-src "
      "'self'; "
      "connect-src 'self' ipc: https://api.example.test; worker-src 'self' blob:; child-src 'self' "
      "blob:; "
      "frame-src 'none'; media-src 'self' blob:; frame-ancestors 'none'; base-uri 'self'; "
      "form-action 'self' https://api.example.test; object-src 'none'; upgrade-insecure-requests");

  AppConfig c = app_context();
  EXPECT_EQ(c.script_hashes.size(), embedded_script_hashes().size());
  c.content_security_policy = policy;
  // Short known hashes replace the embedded ones so the expected text can be written out. Matching
  // on to "; style-src" shows that they close the script-src directive.
  c.script_hashes = {"sha256-AAAA", "sha256-BBBB"};
  const std::string served = served_content_security_policy(c);
  EXPECT_NE(
      served.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'; style-src"),
      std::string::npos)
      << served;
}

TEST(AppConfig, UpdateSectionCarriesAMinisignPublicKey) {
  const UpdaterSection u = app_context().updater;
  EXPECT_EQ(u.endpoints, std::vector<std::string>{std::string(ORVANE_DOWNLOAD_HOST) +
                                                  "/mac/stable/latest.json"});
  ASSERT_EQ(u.pubkey.size(), 152u);
  std::istringstream file(base64_decode(u.pubkey));
  std::string comment, key_line;
  std::getline(file, comment);
  std::getline(file, key_line);
  const std::string prefix = "untrusted comment: minisign public key ";
  ASSERT_EQ(comment.rfind(prefix, 0), 0u) << comment;
  const std::string key = base64_decode(key_line);
  // 42 bytes are the two-letter algorithm, an 8-byte key id and the 32-byte key. Stopping here on
  // another size keeps key[9] below in range.
  ASSERT_EQ(key.size(), 42u);
  EXPECT_EQ(key.substr(0, 2), "Ed");
  // The comment names the key id, which the key line stores little-endian.
  std::string id_hex;
  for (int i = 9; i >= 2; --i) {
    char byte[3];
    // Two hex digits and the terminator fill the three chars. Where char is signed, 0x9C without
    // the cast would widen to FFFFFF9C and be cut to "FF".
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(key[i]));
    id_hex += byte;
  }
  EXPECT_EQ(comment.substr(prefix.size()), id_hex);
}

}  // namespace
}  // namespace orvane
