// Installs into a temporary root: the switch of `current`, what is kept, and that every
// failure leaves `current` where it was.
#include "native/update/package_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Builds an install root as an earlier install would leave it: version 1.0.8 with its program, and
// `current` linking to it. Packages are real tar.gz files made by shell commands and handed to the
// installer as bytes in memory.
class InstallRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("install-" + std::to_string(::getpid()));
    fs::remove_all(work_);
    root_ = work_ / "root";
    fs::create_directories(root_ / "versions" / "1.0.8" / "bin");
    std::ofstream(root_ / "versions" / "1.0.8" / "bin" / "orvane") << "old";
    // The target is relative to the root, and current() returns it unresolved, so tests compare it
    // with texts such as "versions/1.0.9".
    fs::create_symlink("versions/1.0.8", root_ / "current");
  }
  void TearDown() override { fs::remove_all(work_); }

  // A tar.gz of `tree` (made by `setup`, a shell snippet run inside it), read into memory.
  std::vector<uint8_t> package(const std::string& setup, const std::string& tar_options = "") {
    // The counter gives each call its own tree and archive, so one test can build several
    // packages.
    const fs::path tree = work_ / ("tree-" + std::to_string(++count_));
    fs::create_directories(tree);
    const fs::path out = work_ / ("pkg-" + std::to_string(count_) + ".tar.gz");
    const std::string command = "cd '" + tree.string() + "' && " + setup + " && tar -czf '" +
                                out.string() + "' " + tar_options + " . 2>/dev/null";
    // A non-fatal check, as the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<uint8_t> good_package(const std::string& version) {
    // The modes are deliberately too wide, set-user-ID on the program and write access for all on
    // the data file, so a test can see whether the installer replaces them.
    return package(
        "mkdir bin share && printf '#!/bin/sh\\necho " + version +
        "\\n' > bin/orvane && chmod 4777 bin/orvane && echo data > share/x && chmod 0666 share/x");
  }
  Status install(const std::string& version, const std::vector<uint8_t>& bytes,
                 const InstallFault& fault = {}) {
    // "1.0.8" is passed as the running version in every install, even after `current` has moved
    // on.
    return install_package(root_, version, bytes.data(), bytes.size(), "1.0.8", fault);
  }
  std::string current() const { return fs::read_symlink(root_ / "current").string(); }

  fs::path work_, root_;
  int count_ = 0;
};

TEST_F(InstallRoot, InstallSwitchesCurrentAndKeepsThePreviousAndTheRunningVersion) {
  ASSERT_TRUE(install("1.0.9", good_package("1.0.9")).is_ok());
  EXPECT_EQ(current(), "versions/1.0.9");
  const fs::path program = root_ / "versions" / "1.0.9" / "bin" / "orvane";
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The mask 07777 includes the set-user-ID, set-group-ID and sticky bits, so a mode of 04755
  // would fail here too.
  EXPECT_EQ(info.st_mode & 07777, 0755u) << "modes are ours, not the package's";
  ASSERT_EQ(::stat((root_ / "versions" / "1.0.9" / "share" / "x").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);

  // Before the last install `current` is 1.1.0, which is therefore kept as the previous version.
  // 1.0.8 is kept as the running one, and 1.0.9 is neither, so it is removed.
  ASSERT_TRUE(install("1.1.0", good_package("1.1.0")).is_ok());
  ASSERT_TRUE(install("1.2.0", good_package("1.2.0")).is_ok());
  EXPECT_EQ(current(), "versions/1.2.0");
  EXPECT_TRUE(fs::exists(root_ / "versions" / "1.1.0")) << "the previous version";
  EXPECT_TRUE(fs::exists(root_ / "versions" / "1.0.8")) << "the running version";
  EXPECT_FALSE(fs::exists(root_ / "versions" / "1.0.9"));
  for (const auto& entry : fs::directory_iterator(root_ / "versions")) {
    // rfind with position 0 returns 0 exactly when the name starts with the prefix, so this checks
    // that no unpacking folder is left behind.
    EXPECT_NE(entry.path().filename().string().rfind(".incoming-", 0), 0u);
  }
}

TEST_F(InstallRoot, AFaultAtAnyStepLeavesCurrentAsItWas) {
  const auto bytes = good_package("1.0.9");
  for (InstallStep step : {InstallStep::unpack, InstallStep::sync, InstallStep::place,
                           InstallStep::link, InstallStep::switch_current}) {
    // The callback returns true at the chosen step, which makes the install fail there. Each round
    // uses the same root and version, so the remains of one failure must not block the next
    // attempt.
    const Status outcome = install("1.0.9", bytes, [step](InstallStep s) { return s == step; });
    EXPECT_FALSE(outcome.is_ok()) << static_cast<int>(step);
    EXPECT_FALSE(outcome.text().empty());
    EXPECT_EQ(current(), "versions/1.0.8") << static_cast<int>(step);
    // exists() follows the link, so this also proves that the old version's files are still in
    // place.
    EXPECT_TRUE(fs::exists(root_ / "current" / "bin" / "orvane"));
  }
  // And after all of them a clean install still goes through.
  EXPECT_TRUE(install("1.0.9", bytes).is_ok());
  EXPECT_EQ(current(), "versions/1.0.9");
}

TEST_F(InstallRoot, PackagesWithLinksDevicesOrEscapingPathsAreRefused) {
  // Each package but the last contains bin/orvane, so its refusal comes from the unwanted member
  // and not from a missing program.
  const struct {
    const char* what;
    std::string setup;
    std::string tar_options;
  } cases[] = {
      {"symbolic link", "mkdir bin && echo x > bin/orvane && ln -s /etc/passwd bin/link", ""},
      {"hard link", "mkdir bin && echo x > bin/orvane && ln bin/orvane bin/again", ""},
      {"fifo", "mkdir bin && echo x > bin/orvane && mkfifo bin/pipe", ""},
      // Complete but for one member that climbs out of the incoming folder to the root.
      {"parent path", "mkdir bin && echo x > bin/orvane && echo x > escape",
       "--transform=s,^./escape,./../../escape, --show-transformed-names"},
      {"no program", "mkdir share && echo x > share/x", ""},
  };
  for (const auto& c : cases) {
    const Status outcome = install("1.0.9", package(c.setup, c.tar_options));
    EXPECT_FALSE(outcome.is_ok()) << c.what;
    EXPECT_EQ(current(), "versions/1.0.8") << c.what;
    EXPECT_FALSE(fs::exists(root_ / "versions" / "1.0.9")) << c.what;
    // The escaping member is looked for in the root and in versions, the two folders above the
    // unpacking folder.
    EXPECT_FALSE(fs::exists(root_ / "escape")) << c.what;
    EXPECT_FALSE(fs::exists(root_ / "versions" / "escape")) << c.what;
  }
  const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'g', 'z'};
  EXPECT_FALSE(install("1.0.9", junk).is_ok());
  // The package itself is good, so only the version text can cause the refusal; joined to versions
  // it would name a folder beside it.
  EXPECT_FALSE(install("../x", good_package("1.0.9")).is_ok()) << "a version naming another folder";
}

// Tar writers need not store folders: every missing parent of a member is made, however deep.
TEST_F(InstallRoot, APackageWithoutFolderEntriesInstalls) {
  // With --no-recursion the archive holds the three named files and the entry for the top folder,
  // but none for bin, share or the folders below.
  const auto bytes = package(
      "mkdir -p bin share/d0/d1/d2 && echo x > bin/orvane && echo y > share/d0/d1/d2/f && "
      "echo z > share/d0/g",
      "--no-recursion ./bin/orvane ./share/d0/d1/d2/f ./share/d0/g");
  const Status outcome = install("1.0.9", bytes);
  ASSERT_TRUE(outcome.is_ok()) << outcome.text();
  const fs::path placed = root_ / "versions" / "1.0.9";
  EXPECT_TRUE(fs::is_regular_file(placed / "share" / "d0" / "d1" / "d2" / "f"));
  // share/d0 already exists when this file is unpacked, because the file before it needed the same
  // parent; an existing folder must not count as an error.
  EXPECT_TRUE(fs::is_regular_file(placed / "share" / "d0" / "g"));
  struct stat info {};
  ASSERT_EQ(::stat((placed / "share" / "d0" / "d1").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(InstallRoot, OnlyARealInstallRootCanInstall) {
  const fs::path exe = root_ / "versions" / "1.0.8" / "bin" / "orvane";
  // The path has the shape root/versions/version/bin/program, and the root is what remains above
  // versions.
  EXPECT_EQ(install_root_of(exe), std::optional<fs::path>(root_));
  EXPECT_FALSE(install_root_of(work_ / "build" / "test" / "orvane")) << "a build tree";
  EXPECT_FALSE(install_root_of("/usr/bin/orvane"));
  // The program path stays the same and only `current` changes from a link to a folder, so the
  // link check alone decides.
  fs::remove(root_ / "current");
  fs::create_directory(root_ / "current");
  EXPECT_FALSE(install_root_of(exe)) << "current is not a link";
}

}  // namespace
}  // namespace orvane
