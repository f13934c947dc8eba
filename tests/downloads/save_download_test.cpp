/*
 * Tests saving a download from the page, from cleaning the proposed name to the file on disk. The
 * name tests call the pure functions directly; the SaveDownload tests send base64 through the
 * command and then look at the folder. They share one temporary home, and SetUp returns it to an
 * empty state before each of them. Several tests rely on a taken name being numbered rather than
 * overwritten, and check both the returned name and the bytes stored.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "native/core/strict_base64.h"
#include "src/downloads/download_commands.h"
#include "src/downloads/download_names.h"
#include "src/downloads/save_download.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// GLib reads HOME once per process, so every case of this file shares one temporary home and
// empties its Downloads folder first.
class TemporaryHome : public ::testing::Environment {
 public:
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array. Both
  // variables must be set before GLib first looks up the home.
  void SetUp() override {
    char pattern[] = "/tmp/orvane-downloads-XXXXXX";
    root = mkdtemp(pattern);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root); }
  // Static, so that downloads() and the tests can reach the path without the environment object.
  static inline fs::path root;
};
// Runs during static initialisation, before main starts the tests. GoogleTest takes ownership of
// the object and deletes it.
const auto* const kHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

fs::path downloads() {
  return TemporaryHome::root / "Downloads";
}

std::string b64(const std::string& bytes) {
  return base64_encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted because a directory is listed in no particular order.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class SaveDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(downloads());
    fs::remove_all(TemporaryHome::root / ".config");
    // Comes after the removals: GLib keeps the special folders it has read, and a Downloads folder
    // configured by an earlier test would otherwise stay in force.
    g_reload_user_special_dirs_cache();
  }
  CommandResult save(const std::string& name, const std::string& bytes = "x") {
    return cmd_save_download(name, b64(bytes));
  }
};

TEST(DownloadName, CleansTheProposedName) {
  const std::string cjk120 = [] {
    std::string s;
    for (int i = 0; i < 120; ++i) s += "\xE6\x96\x87";  // 文
    return s;
  }();
  // 83 characters are 249 bytes; an 84th would make 252 and pass the limit of 250.
  const std::string cut83 = cjk120.substr(0, 83 * 3);
  // Both kinds of slash separate folders and only the last part counts. Leading dots and outer
  // spaces go, Unicode ones included, and a name left empty becomes "Orvane download". Cutting at
  // 120 characters comes after the trimming: 119 letters and " b" keep their space, and the long
  // .pdf name loses its extension.
  const struct {
    std::string proposed;
    std::string cleaned;
  } cases[] = {
      {"notes/old/plan.txt", "plan.txt"},
      {"notes\\old\\plan.txt", "plan.txt"},
      {"C:report.pdf", "C-report.pdf"},
      {"...hidden", "hidden"},
      {".env", "env"},
      {".", "Orvane download"},
      {"   ", "Orvane download"},
      {"", "Orvane download"},
      {"../../etc/passwd", "passwd"},
      {"..", "Orvane download"},
      {"a\tb\x01"
       "c\xC2\x85"
       "d.txt",
       "a-b-c-d.txt"},
      {"\xE2\x80\x83report.pdf\xE3\x80\x80", "report.pdf"},
      {std::string(200, 'a') + ".pdf", std::string(120, 'a')},
      {std::string(119, 'a') + " b", std::string(119, 'a') + " "},
      // 120 characters of three bytes are 360 bytes: cut at 250 bytes, on a character.
      {cjk120, cut83},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clean_download_name(c.proposed), c.cleaned) << c.proposed;
    EXPECT_LE(clean_download_name(c.proposed).size(), kDownloadNameMaxBytes);
  }
}

// The number goes before the last dot only, and a dot at the very start does not begin an
// extension, so ".profile" is numbered at its end.
TEST(DownloadName, NumbersBeforeTheLastExtension) {
  const struct {
    std::string name;
    std::string second;
  } cases[] = {
      {"report.pdf", "report 2.pdf"},
      {"archive.tar.gz", "archive.tar 2.gz"},
      {"plan", "plan 2"},
      {".profile", ".profile 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_download_name(c.name, 2), c.second);
}

TEST(DownloadName, AllAlternativesTakenKeepsThePlainPath) {
  // The probe answers true for a taken path. With everything taken the plain path comes back, and
  // the save itself then has to refuse to replace the file.
  EXPECT_EQ(choose_free_download_path("/d", "a.txt", [](const std::string&) { return true; }),
            "/d/a.txt");
  // Only number 9999 is free, which shows that the search goes that far.
  EXPECT_EQ(choose_free_download_path("/d", "a.txt",
                                      [](const std::string& p) { return p != "/d/a 9999.txt"; }),
            "/d/a 9999.txt");
}

TEST_F(SaveDownload, StoresUnderTheCleanNameInDownloads) {
  const struct {
    std::string proposed;
    std::string stored;
  } cases[] = {
      {"notes/old/plan.txt", "plan.txt"},
      {"notes\\old\\plan.txt", "plan 2.txt"},
      {"report.pdf", "report.pdf"},
      {"report.pdf", "report 2.pdf"},
      {"report.pdf", "report 3.pdf"},
      {"archive.tar.gz", "archive.tar.gz"},
      {"archive.tar.gz", "archive.tar 2.gz"},
      {"plan", "plan"},
      {"plan", "plan 2"},
  };
  for (const auto& c : cases) {
    const auto result = save(c.proposed, "bytes of " + c.stored);
    ASSERT_TRUE(result.ok()) << c.proposed << ": " << result.error();
    EXPECT_EQ(result.value(), c.stored);
    EXPECT_EQ(read_file(downloads() / c.stored), "bytes of " + c.stored);
  }
  // No hidden part file is left behind.
  EXPECT_EQ(listing(downloads()).size(), std::size(cases));
}

TEST_F(SaveDownload, RefusesBadInputAndTouchesNothing) {
  fs::create_directories(downloads());
  std::ofstream(downloads() / "kept.txt") << "original";
  // Empty data is refused for its size, '*' is outside the alphabet and "QUI" lacks its padding.
  // The good save in between shows that the refusals come from the data and not from the name or
  // the folder.
  const struct {
    std::string base64;
    std::string error;
  } cases[] = {
      {"", "size"},
      {"QUJD*A==", "bad data"},
      {"QUJD", ""},  // control: a good save of "ABC"
      {"QUI", "bad data"},
  };
  for (const auto& c : cases) {
    const auto result = cmd_save_download("kept.txt", c.base64);
    if (c.error.empty()) {
      EXPECT_TRUE(result.ok());
      EXPECT_EQ(result.value(), "kept 2.txt");
    } else {
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error) << c.base64;
    }
  }
  EXPECT_EQ(read_file(downloads() / "kept.txt"), "original");
  // Only the control added a file; the refused rows left neither a file nor a part of one.
  EXPECT_EQ(listing(downloads()), (std::vector<std::string>{"kept 2.txt", "kept.txt"}));
}

TEST_F(SaveDownload, SizeLimitIsInclusive) {
  const std::string at_limit(kSaveDownloadMaxBytes, 'z');
  const auto accepted = save("big.bin", at_limit);
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  EXPECT_EQ(fs::file_size(downloads() / "big.bin"), kSaveDownloadMaxBytes);
  // Removed so that the refused save would get the same name, which makes the check for a missing
  // big.bin mean something.
  fs::remove(downloads() / "big.bin");

  const auto refused = save("big.bin", at_limit + "z");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "size");
  EXPECT_FALSE(fs::exists(downloads() / "big.bin"));

  // Four more characters are one more whole group, so this is well-formed base64 and only its
  // length can be refused.
  const auto too_long = cmd_save_download("a", std::string(kSaveDownloadMaxBase64 + 4, 'A'));
  EXPECT_EQ(too_long.error(), "size");
}

TEST_F(SaveDownload, ADanglingLinkCountsAsTaken) {
  fs::create_directories(downloads());
  fs::create_symlink(TemporaryHome::root / "nowhere.txt", downloads() / "notes.txt");
  const auto result = save("notes.txt", "new");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), "notes 2.txt");
  // exists() follows links, so this shows that nothing was written through the link to its target.
  // The link itself is checked with is_symlink, as exists() would call it missing.
  EXPECT_FALSE(fs::exists(TemporaryHome::root / "nowhere.txt"));
  EXPECT_TRUE(fs::is_symlink(downloads() / "notes.txt"));
}

TEST_F(SaveDownload, AnExistingFileStaysByteIdentical) {
  fs::create_directories(downloads());
  // The explicit length is needed because the text begins with a zero byte, where a plain literal
  // would end.
  const std::string original("\x00\x01 old bytes", 11);
  std::ofstream(downloads() / "a.pdf", std::ios::binary) << original;
  ASSERT_TRUE(save("a.pdf", "new").ok());
  EXPECT_EQ(read_file(downloads() / "a.pdf"), original);
  EXPECT_EQ(read_file(downloads() / "a 2.pdf"), "new");
}

TEST_F(SaveDownload, AFileThatAppearsAfterTheNameWasChosenIsNeverReplaced) {
  fs::create_directories(downloads());
  const std::string theirs = "another program's file";
  std::ofstream(downloads() / "report.pdf", std::ios::binary) << theirs;
  // The probe saw the name free; the other program wrote it before the move.
  const auto result = save_download_into(downloads().string(), "report.pdf", b64("ours"),
                                         [](const std::string&) { return false; });
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "write failed: File exists");
  EXPECT_EQ(read_file(downloads() / "report.pdf"), theirs);
  EXPECT_EQ(listing(downloads()), std::vector<std::string>{"report.pdf"});
}

// A plain file sits where the folder should be, so the folder can be neither used nor created, and
// the file must keep its content.
TEST_F(SaveDownload, DownloadsAsAPlainFileIsNoFolder) {
  std::ofstream(downloads()) << "not a folder";
  const auto result = save("a.txt");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "no downloads folder");
  EXPECT_EQ(read_file(downloads()), "not a folder");
}

TEST_F(SaveDownload, FollowsTheDesktopsDownloadsFolder) {
  fs::create_directories(TemporaryHome::root / ".config");
  std::ofstream(TemporaryHome::root / ".config" / "user-dirs.dirs")
      << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
  // SetUp reloaded the cache before this file was written, so GLib has to read it again to see the
  // new folder.
  g_reload_user_special_dirs_cache();
  const auto result = save("a.txt", "here");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(read_file(TemporaryHome::root / "Fetched" / "a.txt"), "here");
  // SetUp clears only Downloads and .config, so this folder has to be removed here.
  fs::remove_all(TemporaryHome::root / "Fetched");
}

TEST_F(SaveDownload, AnUnwritableFolderReportsTheSystemsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores the folder's modes";
  fs::create_directories(downloads());
  // Read and execute still allow looking up names, so the save gets past choosing one and fails on
  // writing.
  fs::permissions(downloads(), fs::perms::owner_read | fs::perms::owner_exec);
  const auto result = save("a.txt");
  // Given back before the checks, so that the folder can be emptied later whatever the result.
  fs::permissions(downloads(), fs::perms::owner_all);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "write failed: Permission denied");
}

}  // namespace
}  // namespace orvane
