// The pure rules of an update: versions, the minimum system version and the manifest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "native/core/strict_base64.h"
#include "src/updater/release_manifest.h"
#include "src/updater/system_version.h"
#include "src/updater/update_version.h"

namespace orvane {
namespace {

// The rule is inequality, not order, so an older version counts as an update. Build metadata
// counts as well: 1.0.8+2 differs from 1.0.8, although semantic versioning gives both the same
// precedence.
TEST(UpdateVersion, AnyDifferenceIsAnUpdate) {
  const struct {
    const char* offered;
    const char* running;
    bool update;
  } cases[] = {
      {"1.0.9", "1.0.8", true},   {"1.0.7", "1.0.8", true},  // a downgrade is offered too
      {"1.0.8+2", "1.0.8", true}, {"1.0.8-beta.1", "1.0.8", true},
      {"1.0.8", "1.0.8", false},  {"1.0.8+2", "1.0.8+2", false},
  };
  for (const auto& c : cases) {
    const auto offered = parse_semver(c.offered);
    const auto running = parse_semver(c.running);
    // Fatal on failure, because both values are dereferenced next.
    ASSERT_TRUE(offered && running) << c.offered;
    EXPECT_EQ(update_if_version_differs(*offered, *running), c.update)
        << c.offered << " vs " << c.running;
  }
}

TEST(UpdateVersion, OnlySemanticVersionsRead) {
  // The list covers missing or extra parts, leading zeros (also in a numeric pre-release part),
  // empty identifiers, and text around the version. The path-like entries matter because a version
  // also names an install folder.
  for (const char* bad : {"", "1.0", "1.0.8.1", "01.0.8", "1.0.08", "1.0.8-", "1.0.8+", "1.0.8-01",
                          "1.0.8/../..", "../1.0.8", "v1.0.8", "1.0.x", " 1.0.8", "1.0.8-a..b"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
  const auto v = parse_semver("2.10.3-rc.1+build.7");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 2u);
  EXPECT_EQ(v->minor, 10u);
  EXPECT_EQ(v->patch, 3u);
  // The separators - and + belong to neither part.
  EXPECT_EQ(v->pre_release, "rc.1");
  EXPECT_EQ(v->build, "build.7");
}

// Writes a small property list for the version check to read. Repeated calls replace the same
// file, so each case sees only its own version.
class SystemVersionFile : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& version) {
    path_ =
        std::filesystem::temp_directory_path() / ("system-version-" + std::to_string(::getpid()));
    // Another key with its own string comes first, and a line break separates the version key from
    // its value, so a reader has to find the right key and then skip white space.
    std::ofstream(path_) << "<plist><dict><key>ProductName</key><string>x</string>"
                         << "<key>ProductVersion</key>\n\t<string>" << version
                         << "</string></dict></plist>";
    return path_;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

TEST_F(SystemVersionFile, AnUpdateNeedingANewerSystemIsDropped) {
  // Missing parts count as zero: a minimum of 13.6.1 against 13.6 compares 1 with 0 and drops the
  // update. A minimum or system version that cannot be read does not block it; 99999999999, too
  // large for 32 bits, is such a case.
  const struct {
    std::optional<std::string> minimum;
    const char* system;
    bool dropped;
  } cases[] = {
      {"14", "13.6", true},          {"13.6.1", "13.6", true},    {"13.6", "13.6", false},
      {"13.3", "13.6", false},       {"fourteen", "13.6", false},  // unreadable: skipped
      {std::nullopt, "13.6", false}, {"14", "13.x", false},       {"99999999999", "13.6", false},
      {"13.6.0.9", "13.6", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(system_too_old(c.minimum, write(c.system)), c.dropped)
        << c.minimum.value_or("(none)") << " on " << c.system;
  }
  EXPECT_FALSE(system_too_old("14", std::nullopt)) << "no version file: skipped";
  // The path goes through a regular file left by the loop above, so it cannot be opened.
  EXPECT_FALSE(system_too_old("14", path_ / "missing")) << "unreadable file: skipped";
}

// `extra` goes in front of the platforms key and must bring its own trailing comma, as in
// "minimumSystemVersion":"13.3", below.
std::string manifest(const std::string& platforms, const std::string& extra = {}) {
  return R"({"version":"1.0.9","notes":"","pub_date":"2026-12-01T00:00:00Z",)" + extra +
         R"("platforms":)" + platforms + "}";
}

TEST(ReleaseManifest, EveryFieldIsCheckedBeforeAnyDownload) {
  // Encodes to c2ln, the text that the other cases write out directly.
  const std::string sig = base64_encode(reinterpret_cast<const uint8_t*>("sig"), 3);
  const std::string good =
      R"({"linux-x86_64":{"url":"https://download.orvane.app/p.tar.gz","signature":")" + sig +
      R"("}})";
  // A manifest without an entry for this platform gives `none`, which is kept apart from `error`.
  // In the two address cases the signature is valid Base64, so the address is what gets them
  // refused.
  const struct {
    const char* what;
    std::string json;
    ManifestKind kind;
  } cases[] = {
      {"good", manifest(good), ManifestKind::entry},
      {"not JSON", "not json", ManifestKind::error},
      {"no linux entry",
       manifest(R"({"darwin-aarch64":{"url":"https://x.app/a","signature":"c2ln"}})"),
       ManifestKind::none},
      {"version not semver", R"({"version":"1.0","platforms":)" + good + "}", ManifestKind::error},
      {"version with a slash", R"({"version":"1.0.9/../../x","platforms":)" + good + "}",
       ManifestKind::error},
      {"http address",
       manifest(R"({"linux-x86_64":{"url":"http://download.orvane.app/p","signature":"c2ln"}})"),
       ManifestKind::error},
      {"address with user info",
       manifest(
           R"({"linux-x86_64":{"url":"https://u:p@download.orvane.app/p","signature":"c2ln"}})"),
       ManifestKind::error},
      {"signature not Base64",
       manifest(R"({"linux-x86_64":{"url":"https://download.orvane.app/p","signature":"%%%"}})"),
       ManifestKind::error},
      {"entry not an object", manifest(R"({"linux-x86_64":"https://x.app/p"})"),
       ManifestKind::error},
  };
  for (const auto& c : cases) EXPECT_EQ(read_release_manifest(c.json).kind, c.kind) << c.what;

  const ManifestReading read =
      read_release_manifest(manifest(good, R"("minimumSystemVersion":"13.3",)"));
  // The entry holds the decoded signature, not the Base64 text from the manifest.
  EXPECT_EQ(read.entry.signature_file, "sig");
  EXPECT_EQ(read.entry.minimum_system_version, std::optional<std::string>("13.3"));
  // A minimum of the wrong type is left unset, just as if the manifest had not given one.
  EXPECT_FALSE(read_release_manifest(manifest(good, R"("minimumSystemVersion":14,)"))
                   .entry.minimum_system_version)
      << "a number is not a version text";
}

}  // namespace
}  // namespace orvane
