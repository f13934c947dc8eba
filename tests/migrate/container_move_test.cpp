// The one-time move out of the Flatpak container, in a temporary home.
#include "src/migrate/container_move.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;
// A fixed time makes the folder names predictable, since data set aside carries it as a suffix:
// "webkit.before-move-1765000000".
constexpr int64_t kNow = 1765000000;

// A file that cannot be opened reads as "", so comparing with a non-empty text also proves that
// the file exists.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
// Sets a whole tree's times, so "newer" does not depend on how fast the test runs.
void age(const fs::path& folder, std::chrono::hours by) {
  const auto when = fs::file_time_type::clock::now() - by;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    fs::last_write_time(entry.path(), when);
  // The recursive iterator visits what is inside the folder but not the folder itself.
  fs::last_write_time(folder, when);
}

class Move : public ::testing::Test {
 protected:
  // Gives an empty home named after the process id. Some tests call this again inside a loop to
  // start over; it resets the files and the paths, but not asked_ or keep_newer_.
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("move-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    paths_ = move_paths(home_, home_ / ".local/share", "app.orvane.desktop");
  }
  void TearDown() override { fs::remove_all(home_); }

  void container_chats(const std::string& text) {
    write(paths_.old_web / "IndexedDB/chats.sqlite3", text);
  }
  void current_chats(const std::string& text) {
    write(paths_.current_web / "IndexedDB/chats.sqlite3", text);
  }
  // Runs one move with the fixed time. Unless the test brings its own keep_newer, the question is
  // answered with keep_newer_ and counted in asked_; the other hooks pass through as the test set
  // them.
  Status attempt(MoveSeams seams = {}) {
    seams.now = kNow;
    if (!seams.keep_newer) seams.keep_newer = [this] { return asked_ += 1, keep_newer_; };
    return move_attempt(paths_, seams);
  }
  fs::path kept(const std::string& name) const {
    return paths_.app_data / (name + "-" + std::to_string(kNow));
  }

  fs::path home_;
  MovePaths paths_;
  int asked_ = 0;
  bool keep_newer_ = true;
};

TEST_F(Move, AFreshInstallMovesNothingAndLooksAgainNextTime) {
  EXPECT_TRUE(attempt().is_ok());
  EXPECT_FALSE(fs::exists(paths_.marker));
  EXPECT_FALSE(fs::exists(paths_.app_data));
}

TEST_F(Move, SettingsAloneAreCopiedButNeverOverAnExistingFile) {
  write(paths_.old_settings, R"({"lock":true})");
  ASSERT_TRUE(attempt().is_ok());
  EXPECT_EQ(read(paths_.new_settings), R"({"lock":true})");
  EXPECT_TRUE(fs::exists(paths_.marker));
  // The settings must not leave their temporary name behind once they are in place.
  EXPECT_FALSE(fs::exists(paths_.new_settings.string() + ".moving"));

  // With the marker still there the second attempt would do nothing. The source now says false, so
  // an overwrite would show.
  fs::remove(paths_.marker);
  write(paths_.old_settings, R"({"lock":false})");
  ASSERT_TRUE(attempt().is_ok());
  EXPECT_EQ(read(paths_.new_settings), R"({"lock":true})") << "kept";
}

TEST_F(Move, WebDataWithoutCurrentDataBecomesCurrentWithoutAQuestion) {
  container_chats("old chats");
  ASSERT_TRUE(attempt().is_ok());
  EXPECT_EQ(read(paths_.current_web / "IndexedDB/chats.sqlite3"), "old chats");
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(read(paths_.old_web / "IndexedDB/chats.sqlite3"), "old chats") << "the container stays";
}

TEST_F(Move, NewerCurrentDataAsksAndKeepsBothWhicheverTheUserChooses) {
  for (const bool keep_newer : {true, false}) {
    // Clears the marker and the data of the round before; otherwise the second choice would never
    // be asked for.
    SetUp();
    keep_newer_ = keep_newer;
    container_chats("container");
    // Makes the container 48 hours older than the current data, which is what brings up the
    // question.
    age(paths_.old_web, std::chrono::hours(48));
    current_chats("current");
    ASSERT_TRUE(attempt().is_ok());
    EXPECT_EQ(asked_, 1);
    asked_ = 0;
    const std::string in_use = read(paths_.current_web / "IndexedDB/chats.sqlite3");
    // Keeping the newer data sets the container's copy aside as "webkit.from-container"; declining
    // puts the container's data in use and sets the current data aside as "webkit.before-move".
    // Neither answer loses a set of chats.
    if (keep_newer) {
      EXPECT_EQ(in_use, "current");
      EXPECT_EQ(read(kept("webkit.from-container") / "IndexedDB/chats.sqlite3"), "container");
    } else {
      EXPECT_EQ(in_use, "container");
      EXPECT_EQ(read(kept("webkit.before-move") / "IndexedDB/chats.sqlite3"), "current");
    }
  }
}

TEST_F(Move, ContainerDataAsNewAsTheCurrentTakesItsPlaceUnasked) {
  current_chats("current");
  // Here the current data is the older one, so there is nothing to ask, yet it is still set aside
  // and not deleted.
  age(paths_.current_web, std::chrono::hours(48));
  container_chats("container");
  ASSERT_TRUE(attempt().is_ok());
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(read(paths_.current_web / "IndexedDB/chats.sqlite3"), "container");
  EXPECT_EQ(read(kept("webkit.before-move") / "IndexedDB/chats.sqlite3"), "current");
}

TEST_F(Move, LinksInTheContainerAreNotFollowed) {
  container_chats("chats");
  write(home_ / "private/diary.txt", "not app data");
  fs::create_directory_symlink(home_, paths_.old_web / "home");
  fs::create_symlink(home_ / "private/diary.txt", paths_.old_web / "diary");
  ASSERT_TRUE(attempt().is_ok());
  // symlink_status looks at the link itself, so even a copied link that leads nowhere would be
  // found.
  EXPECT_FALSE(fs::exists(fs::symlink_status(paths_.current_web / "home")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(paths_.current_web / "diary")));
}

TEST_F(Move, AFailureAtAnyStepKeepsTheDataAndWritesNoMarker) {
  const struct {
    MoveStep step;
    bool copy_left;  // after a failure in placing, the copy stays for the next attempt
  } cases[] = {{MoveStep::folders, false}, {MoveStep::clear, false},    {MoveStep::copy, false},
               {MoveStep::place, true},    {MoveStep::settings, false}, {MoveStep::marker, false}};
  for (const auto& c : cases) {
    SetUp();
    // Container data, current data and settings are all present, so that the steps have something
    // to work on when they are made to fail.
    container_chats("container");
    current_chats("current");
    write(paths_.old_settings, "{}");
    MoveSeams seams;
    seams.fail = [&c](MoveStep s) { return s == c.step; };
    const Status outcome = attempt(seams);
    const int step = static_cast<int>(c.step);
    EXPECT_FALSE(outcome.is_ok()) << step;
    EXPECT_FALSE(outcome.text().empty()) << step;
    EXPECT_FALSE(fs::exists(paths_.marker)) << step;
    EXPECT_EQ(read(paths_.old_web / "IndexedDB/chats.sqlite3"), "container") << step;
    // By the settings and marker steps the web data may already have changed places, so what is in
    // use is checked for the earlier steps only.
    if (c.step != MoveStep::settings && c.step != MoveStep::marker) {
      EXPECT_EQ(read(paths_.current_web / "IndexedDB/chats.sqlite3"), "current") << step;
      EXPECT_EQ(fs::exists(kept("webkit.moving")), c.copy_left) << step;
    }
  }
}

// The real comparison of file count and byte sum, with the container still being written to
// while the copy was made (or a file lost on the way).
TEST_F(Move, ACopyThatDiffersFromTheContainerIsIncomplete) {
  // The two cases need different checks. Adding "more" takes the container from 9 bytes to 13 with
  // the file count unchanged; removing the empty file leaves the byte sum at 9 and only the count
  // differs, 2 against 1.
  const struct {
    const char* what;
    std::function<void(const MovePaths&, const fs::path& copy)> change;
  } cases[] = {
      {"the container grew",
       [](const MovePaths& p, const fs::path&) {
         std::ofstream(p.old_web / "IndexedDB/chats.sqlite3", std::ios::app) << "more";
       }},
      {"an empty file is missing",
       [](const MovePaths&, const fs::path& copy) { fs::remove(copy / "IndexedDB/empty.wal"); }},
  };
  for (const auto& c : cases) {
    SetUp();
    container_chats("container");
    write(paths_.old_web / "IndexedDB/empty.wal", "");
    current_chats("current");
    MoveSeams seams;
    // Called once the copy is made and before it is compared, with the copy's folder.
    seams.copied = [&](const fs::path& copy) { c.change(paths_, copy); };
    const Status outcome = attempt(seams);
    EXPECT_FALSE(outcome.is_ok()) << c.what;
    EXPECT_EQ(outcome.text(), "the copy is incomplete") << c.what;
    EXPECT_FALSE(fs::exists(paths_.marker)) << c.what;
    // A copy known to be incomplete is removed, unlike one that only failed to be placed.
    EXPECT_FALSE(fs::exists(kept("webkit.moving"))) << c.what;
    EXPECT_EQ(read(paths_.current_web / "IndexedDB/chats.sqlite3"), "current") << c.what;
  }
}

TEST_F(Move, ADataFolderThatIsAFileFailsEvenForRoot) {
  container_chats("chats");
  write(home_ / "datafile", "x");
  // Root is not held back by permission bits, but nobody can create a folder below a regular file.
  paths_ = move_paths(home_, home_ / "datafile", "app.orvane.desktop");
  EXPECT_FALSE(attempt().is_ok());
}

TEST_F(Move, TheMarkerEndsIt) {
  container_chats("chats");
  // An empty file is enough: the marker counts by being there, not by what it says.
  write(paths_.marker, "");
  ASSERT_TRUE(attempt().is_ok());
  EXPECT_FALSE(fs::exists(paths_.current_web));
}

TEST(MoveTexts, TheFirstPreferredLanguageChoosesTheTexts) {
  // The region after "_" or "-" is ignored, and "no" and "nn" read the same text as "nb". The
  // language itself must be in lower case, so "de-DE" gives German while "DE" falls back to
  // English, as do languages without texts.
  const struct {
    const char* tag;
    const char* retry;
  } cases[] = {
      {"nb_NO", "Prøv igjen"},
      {"nn_NO", "Prøv igjen"},
      {"no", "Prøv igjen"},
      {"pt_BR", "Tentar novamente"},
      {"de-DE", "Erneut versuchen"},
      {"pl", "Spróbuj ponownie"},
      {"zh_CN", "Try Again"},
      {"zh-Hans-CN", "Try Again"},
      {"fil", "Try Again"},
      {"DE", "Try Again"},
      {"", "Try Again"},
  };
  for (const auto& c : cases) EXPECT_STREQ(move_texts_for(c.tag).retry, c.retry) << c.tag;
  EXPECT_EQ(std::string(move_texts_for("en").failure_message).find("macOS"), std::string::npos);
}

}  // namespace
}  // namespace orvane
