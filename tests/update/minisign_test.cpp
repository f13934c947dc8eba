// Signatures made by the minisign tool itself, prehashed and legacy, against the verifier.
#include "native/update/minisign.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which matters for signed content.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A key pair and a package in a folder of their own, signed both ways.
class Signed : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    dir_ = fs::temp_directory_path() / ("minisign-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write_file(dir_ / "pkg", package_);
    // -W makes a key without a password, so no step waits for input. Of the two signing commands
    // below, -l selects the legacy format; both carry the same trusted comment.
    run("minisign -G -W -p pub -s sec");
    run("minisign -S -s sec -m pkg -x pkg.ed -t 'orvane 1.0.9 linux-x86_64 stable'");
    run("minisign -S -l -s sec -m pkg -x pkg.legacy -t 'orvane 1.0.9 linux-x86_64 stable'");
    auto key = parse_minisign_key(read_file(dir_ / "pub"));
    ASSERT_TRUE(key);
    key_ = *key;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void run(const std::string& command) {
    // The cd takes effect in the shell that std::system starts, so the test's own working folder
    // does not change.
    const std::string line = "cd '" + dir_.string() + "' && " + command + " >/dev/null 2>&1";
    // A failed assertion returns from this helper only, so SetUp carries on with its next command;
    // googletest then skips the test body because a fatal failure was recorded.
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }

  Result<std::string> verify(const std::string& signature, const std::string& package) const {
    return verify_minisign(key_, signature, reinterpret_cast<const uint8_t*>(package.data()),
                           package.size());
  }

  fs::path dir_;
  // The length is given because a plain C string would stop at the NUL: 14 bytes before it, the
  // NUL itself and 10 after make 25.
  std::string package_ = std::string("update package\0with a NUL", 25);
  MinisignKey key_;
};

TEST_F(Signed, BothSignatureKindsVerifyAndYieldTheTrustedComment) {
  for (const char* name : {"pkg.ed", "pkg.legacy"}) {
    const Result<std::string> verdict = verify(read_file(dir_ / name), package_);
    EXPECT_TRUE(verdict.ok()) << name << ": " << verdict.error();
    // The result is the comment's text without its "trusted comment: " prefix.
    EXPECT_EQ(*verdict, "orvane 1.0.9 linux-x86_64 stable") << name;
  }
}

// Each way a signature can stop belonging to the package or the key.
TEST_F(Signed, AnyChangeFailsTheCheck) {
  const std::string ed = read_file(dir_ / "pkg.ed");
  std::vector<std::string> lines;
  std::istringstream in(ed);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A signature file has four lines: untrusted comment, signature, trusted comment, and a second
  // signature that covers the first one and the trusted comment.
  ASSERT_EQ(lines.size(), 4u);
  const auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += part + "\n";
    return out;
  };

  std::string changed_package = package_;
  // Flips one bit and keeps the length, so only the content differs.
  changed_package[3] ^= 1;
  EXPECT_FALSE(verify(ed, changed_package).ok()) << "a changed package byte";

  std::vector<std::string> comment = lines;
  // The package and its own signature still match here; the signature on the fourth line is what
  // must fail.
  comment[2] = "trusted comment: orvane 9.9.9 linux-x86_64 stable";
  EXPECT_FALSE(verify(join(comment), package_).ok()) << "a changed trusted comment";

  MinisignKey other_id = key_;
  // The public key is still the right one, so the refusal has to come from comparing key ids.
  other_id.key_id[0] ^= 1;
  EXPECT_FALSE(verify_minisign(other_id, ed, reinterpret_cast<const uint8_t*>(package_.data()),
                               package_.size())
                   .ok())
      << "a changed key id";

  MinisignKey other_key = key_;
  // The reverse case: the id matches, so the refusal cannot come from the id comparison.
  other_key.public_key[5] ^= 1;
  EXPECT_FALSE(verify_minisign(other_key, ed, reinterpret_cast<const uint8_t*>(package_.data()),
                               package_.size())
                   .ok())
      << "another public key with the same id";

  // The untrusted comment may say anything.
  std::vector<std::string> untrusted = lines;
  untrusted[0] = "untrusted comment: signature from key 0000000000000000";
  EXPECT_TRUE(verify(join(untrusted), package_).ok());
}

TEST(MinisignFormat, MalformedInputIsRefusedNotRead) {
  MinisignKey key;
  const std::string package = "x";
  const auto check = [&](const std::string& signature) {
    return verify_minisign(key, signature, reinterpret_cast<const uint8_t*>(package.data()),
                           package.size());
  };
  // Eight Base64 characters hold six bytes, far fewer than the 74 of a signature line: 2 for the
  // algorithm, 8 for the key id and 64 for the signature. Each refusal must also carry an error
  // text.
  const struct {
    const char* what;
    std::string signature;
  } cases[] = {
      {"empty", ""},
      {"two lines", "untrusted comment: x\nRUQ=\n"},
      {"not Base64", "untrusted comment: x\n!!!!\ntrusted comment: t\nAAAA\n"},
      {"short signature", "untrusted comment: x\nRUQAAAAA\ntrusted comment: t\nAAAA\n"},
      {"no trusted comment", "untrusted comment: x\nRUQAAAAA\nt\nAAAA\n"},
  };
  for (const auto& c : cases) {
    const Result<std::string> verdict = check(c.signature);
    EXPECT_FALSE(verdict.ok()) << c.what;
    EXPECT_FALSE(verdict.error().empty()) << c.what;
  }
  EXPECT_FALSE(parse_minisign_key(""));
  EXPECT_FALSE(parse_minisign_key("untrusted comment: x\nnot base64\n"));
  EXPECT_FALSE(parse_minisign_key("RWQAAAAA"));  // too short
}

}  // namespace
}  // namespace orvane
