/*
 * Runs the settings code against a real folder under /tmp and compares what it loads with expected
 * Settings values. The folder is process-wide state, so the fixture clears it before each of its
 * tests; a test may then put a file, link or other entry at settings.json before it loads, saves,
 * updates or calls the commands. Entries that could hang or crash a reader are loaded in a forked
 * child, which reports back through its exit status. The last test needs the folder unset and
 * therefore runs its checks in a new process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "src/host_base/app_state.h"
#include "src/settings/settings.h"
#include "src/settings/settings_commands.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The exact bytes a save of default settings must produce: two-space indent, this key order and no
// newline after the closing brace.
const char kDefaultFile[] =
    "{\n"
    "  \"lock\": false,\n"
    "  \"lockAfterMinutes\": 15,\n"
    "  \"channel\": \"beta\",\n"
    "  \"installOnQuit\": true\n"
    "}";

// settings_dir is set once per process, so every test of this binary shares one folder and
// empties it first.
fs::path test_folder() {
  // The static's initializer runs on the first call only, so the folder is made and recorded once.
  // mkdtemp overwrites the X characters in place, which is why the pattern is a writable array and
  // not a literal.
  static const fs::path dir = [] {
    char pattern[] = "/tmp/orvane-settings-XXXXXX";
    fs::path d = mkdtemp(pattern);
    set_settings_dir(d);
    return d;
  }();
  return dir;
}

// A file that cannot be opened reads as an empty string, the same as an empty file; the
// concurrency test skips empty text for that reason.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller's next step.
void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // One test deletes the whole folder, and its path is recorded only once, so the same path is
    // created again here instead of choosing a new one.
    dir = test_folder();
    fs::create_directories(dir);
    // remove_all deletes a symbolic link itself and not its target, so links left by an earlier
    // test do not reach outside the folder.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    file = dir / "settings.json";
  }
  fs::path dir;
  fs::path file;
};

TEST_F(SettingsFile, DefaultsAreWrittenAsTheSixLineFile) {
  ASSERT_TRUE(save_settings(Settings{}).is_ok());
  EXPECT_EQ(read_file(file), kDefaultFile);
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
  EXPECT_EQ(settings_to_json(Settings{}).dump(),
            R"({"lock":false,"lockAfterMinutes":15,"channel":"beta","installOnQuit":true})");
}

TEST_F(SettingsFile, BrokenFilesLoadTheDefaultsOrTheDocumentedValue) {
  Settings defaults;
  // Each field of `stored` differs from its default, so a field that silently fell back would
  // show. `nightly` differs from it only in the channel: an unknown channel becomes beta while the
  // other three values are kept.
  Settings stored{true, 30, "stable", false};
  Settings nightly{true, 30, "beta", false};
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no file at all
    Settings expected;
  };
  // Where the text holds a valid "lock":true but `defaults` is expected, the whole file is
  // rejected, not just the bad key. The minutes are tested on both sides of the 32-bit limit:
  // 4294967295 loads and 4294967296 does not.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, defaults},
      {"empty", "", defaults},
      {"not json", "hello", defaults},
      {"an array", "[1,2]", defaults},
      {"valid", R"({"lock":true,"lockAfterMinutes":30,"channel":"stable","installOnQuit":false})",
       stored},
      {"keys missing", R"({"lock":true})", Settings{true, 15, "beta", true}},
      {"unknown keys ignored", R"({"theme":"dark","lockAfterMinutes":30})",
       Settings{false, 30, "beta", true}},
      {"duplicate key", R"({"lockAfterMinutes":30,"lockAfterMinutes":30})", defaults},
      {"duplicate key inside an unknown key", R"({"extra":{"a":1,"a":2},"lock":true})", defaults},
      {"fractional", R"({"lockAfterMinutes":15.0})", defaults},
      {"negative", R"({"lockAfterMinutes":-1})", defaults},
      {"above u32", R"({"lockAfterMinutes":4294967296})", defaults},
      {"u32 max", R"({"lockAfterMinutes":4294967295})", Settings{false, 4294967295u, "beta", true}},
      {"exponent", R"({"lockAfterMinutes":1e1})", defaults},
      {"number as text", R"({"lockAfterMinutes":"15"})", defaults},
      {"lock null", R"({"lock":null})", defaults},
      {"channel not text", R"({"channel":1})", defaults},
      {"trailing garbage", std::string(kDefaultFile) + " x", defaults},
      {"two objects", std::string(kDefaultFile) + "{}", defaults},
      {"trailing white space",
       R"({"lock":true})"
       "\n\t ",
       Settings{true, 15, "beta", true}},
      {"unknown channel",
       R"({"lock":true,"lockAfterMinutes":30,"channel":"nightly","installOnQuit":false})", nightly},
      {"channel in capitals", R"({"channel":"Stable"})", defaults},
      {"invalid utf-8", "{\"channel\":\"\xff\"}", defaults},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    // No text leaves the file absent, while an empty text creates an empty file; the two are
    // separate cases.
    if (c.text) write_file(file, *c.text);
    EXPECT_EQ(load_settings(), c.expected) << c.name;
  }
}

// Runs `check` in a forked child with a memory and a time cap, so that a reader that crashes,
// hangs or eats memory fails this test instead of the machine. "exit 0" when `check` held,
// "exit 2" when it threw.
std::string outcome_in_child(const std::function<bool()>& check) {
  // The child gets a copy of the parent's memory, so the recorded settings folder and whatever
  // `check` captured are still there.
  const pid_t pid = fork();
  if (pid == 0) {
    // 1u << 30 is 1 GiB, set as both the soft and the hard limit.
    const rlimit memory{1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &memory);
    // Unhandled, the alarm signal ends the child after ten seconds, so the parent's waitpid
    // returns even when the reader blocks.
    alarm(10);
    try {
      // _exit skips the exit handlers and stream flushing, so test output buffered before the fork
      // is not printed a second time. A `check` that returns false gives "exit 1".
      _exit(check() ? 0 : 1);
    } catch (...) {
      _exit(2);  // never back into the test runner from the child
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit status has a meaning only for a child that ended by itself, so death by signal is
  // tested first.
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(SettingsFile, HostileFilesReadAsTheDefaultsWithoutHangingOrCrashing) {
  // The JSON cases with "lock":true use the lock as a marker: `locked` means the file was
  // accepted, Settings{} that it was rejected as a whole.
  const Settings locked{true, 15, "beta", true};
  const fs::path elsewhere = dir / "elsewhere.json";
  struct Case {
    const char* name;
    std::function<void()> make;  // puts something at settings.json
    Settings expected;
  };
  // The returned closure holds its own copy of the text, since it runs later, in the loop.
  const auto text = [this](std::string t) { return [this, t] { write_file(file, t); }; };
  const std::vector<Case> cases = {
      {"100,000 nested arrays under an ignored key",
       text(R"({"lock":true,"x":)" + nested_arrays(100'000) + "}"), Settings{}},
      {"nesting past the bound in a small file",
       text(R"({"lock":true,"x":)" + nested_arrays(65) + "}"), Settings{}},
      {"modest nesting still loads", text(R"({"lock":true,"x":)" + nested_arrays(8) + "}"), locked},
      {"brackets inside a text are not nesting",
       text(R"({"lock":true,"x":")" + std::string(200, '[') + "\"}"), locked},
      {"a valid file past the size bound",
       text(R"({"lock":true,"pad":")" + std::string(1 << 20, 'x') + "\"}"), Settings{}},
      {"NUL and junk after the object",
       text(std::string(R"({"lockAfterMinutes":7})") + '\0' + "junk"), Settings{}},
      {"a FIFO", [this] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, Settings{}},
      {"a link to /dev/zero", [this] { fs::create_symlink("/dev/zero", file); }, Settings{}},
      {"a link to a valid file",
       [&] {
         // The target is valid and would load with the lock on, so the expected defaults can only
         // come from refusing the link.
         write_file(elsewhere, R"({"lock":true})");
         fs::create_symlink(elsewhere, file);
       },
       Settings{}},
      {"a folder", [this] { fs::create_directory(file); }, Settings{}},
  };
  for (const auto& c : cases) {
    fs::remove_all(file);
    fs::remove(elsewhere);
    c.make();
    // The comparison happens inside the child, because only an exit status comes back to the
    // parent.
    EXPECT_EQ(outcome_in_child([&] { return load_settings() == c.expected; }), "exit 0") << c.name;
  }
}

TEST_F(SettingsFile, SaveNeverWritesThroughAHardLinkAtTheTemporaryName) {
  const fs::path tmp = dir / "settings.json.tmp";
  const fs::path elsewhere = dir / "elsewhere.json";
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a hard link to another file",
       [&] {
         // Both names then share one file, so a save that truncated the temporary name in place
         // would destroy "keep me" under the other name.
         write_file(elsewhere, "keep me");
         fs::create_hard_link(elsewhere, tmp);
       }},
      {"a stale temporary file", [&] { write_file(tmp, "left by a crash, longer than the file"); }},
  };
  const Settings saved{false, 30, "stable", false};
  for (const auto& c : cases) {
    fs::remove(file);
    fs::remove(tmp);
    fs::remove(elsewhere);
    c.make();
    EXPECT_TRUE(save_settings(saved).is_ok()) << c.name;
    EXPECT_EQ(load_settings(), saved) << c.name;
    EXPECT_FALSE(fs::exists(tmp)) << c.name;
    // Only the hard link case creates this file.
    if (fs::exists(elsewhere)) EXPECT_EQ(read_file(elsewhere), "keep me") << c.name;
  }
}

TEST_F(SettingsFile, AFileThatIsNotJsonIsOverwrittenByTheNextSave) {
  write_file(file, "not json at all");
  // The update starts from what loading gives, here the defaults, so just the channel differs in
  // the result.
  auto update = update_settings([](Settings& s) { s.channel = "stable"; });
  ASSERT_TRUE(update.ok());
  EXPECT_EQ(load_settings(), (Settings{false, 15, "stable", true}));
}

TEST_F(SettingsFile, SaveRefusesToWriteThroughASymbolicLink) {
  const fs::path elsewhere = dir / "elsewhere.json";
  write_file(elsewhere, "keep me");
  for (const fs::path& link : {file, fs::path(dir / "settings.json.tmp")}) {
    // Both names are cleared each round, so exactly one of them is a link when the save runs.
    fs::remove(file);
    fs::remove(dir / "settings.json.tmp");
    fs::create_symlink(elsewhere, link);
    EXPECT_EQ(save_settings(Settings{}).text(), "settings write failed") << link;
    EXPECT_EQ(read_file(elsewhere), "keep me") << link;
    EXPECT_TRUE(fs::is_symlink(link)) << link;
  }
}

TEST_F(SettingsFile, AFailedWriteReportsItsTextAndReadsStillGiveDefaults) {
  // With the folder gone the save has nowhere to write. The empty patch below changes no value,
  // yet the command still reports the failed write.
  fs::remove_all(dir);
  EXPECT_EQ(save_settings(Settings{}).text(), "settings write failed");
  auto answer = cmd_app_set_settings(SettingsPatch{});
  EXPECT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "settings write failed");
  EXPECT_EQ(load_settings(), Settings{});
}

TEST_F(SettingsFile, ConcurrentWritersNeverLoseAnUpdate) {
  // Starting from 0, 4 threads with 50 increments each must end at 200. If two writers both read 7
  // and both wrote 8, the total would fall short, so reading, changing and saving must be one
  // step.
  ASSERT_TRUE(save_settings(Settings{false, 0, "beta", true}).is_ok());
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([] {
      for (int i = 0; i < kEach; ++i)
        update_settings([](Settings& s) { s.lock_after_minutes += 1; });
    });
  // A reader on another thread always sees a complete file.
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      auto text = read_file(dir / "settings.json");
      if (!text.empty() && !parse_settings_file(text)) ++torn;
    }
  });
  // The writers are joined before `stop` is set, so the reader keeps checking for as long as they
  // write.
  for (auto& w : writers) w.join();
  stop = true;
  reader.join();
  EXPECT_EQ(load_settings().lock_after_minutes, static_cast<uint32_t>(kThreads * kEach));
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(SettingsFile, InvalidUtf8IsReplacedWhenWritten) {
  Settings s;
  // \xff is not valid anywhere in UTF-8, and \xc3 starts a two-byte sequence that the text cuts
  // short. Each becomes U+FFFD, the bytes EF BF BD.
  s.channel = "be\xfft\xc3";
  std::string text;
  ASSERT_NO_THROW(text = settings_file_text(s));
  EXPECT_NE(text.find("be\xef\xbf\xbdt\xef\xbf\xbd"), std::string::npos) << text;
}

TEST_F(SettingsFile, CommandsAnswerTheLoadedAndTheSavedSettings) {
  auto initial = cmd_app_settings();
  ASSERT_TRUE(initial.ok());
  EXPECT_EQ(initial.value().dump(), settings_to_json(Settings{}).dump());

  auto info = cmd_app_info();
  ASSERT_TRUE(info.ok());
  const std::string host = R"(,"downloadHost":")" + std::string(ORVANE_DOWNLOAD_HOST) + "\"}";
  EXPECT_EQ(info.value().dump(), R"({"version":"1.0.8","channel":"beta")" + host);

  SettingsPatch patch;
  // 5000 is above the cap and is saved as 1440, the minutes in a day.
  patch.lock_after_minutes = 5000;
  patch.channel = "stable";
  patch.install_on_quit = false;
  auto saved = cmd_app_set_settings(patch);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().dump(),
            R"({"lock":false,"lockAfterMinutes":1440,"channel":"stable","installOnQuit":false})");
  EXPECT_EQ(cmd_app_settings().value(), saved.value());
  EXPECT_EQ(cmd_app_info().value().dump(), R"({"version":"1.0.8","channel":"stable")" + host);
}

TEST(SettingsWithoutFolder, SetSettingsAnswersNoSettingsDir) {
  // The threadsafe style starts the test binary again for this one test. A plain fork would
  // inherit a folder recorded by earlier tests. Using TEST instead of the fixture keeps
  // test_folder() from running here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, in which setup never recorded the folder.
  EXPECT_EXIT(
      {
        auto answer = cmd_app_set_settings(SettingsPatch{});
        bool as_expected = !answer.ok() && answer.error() == "no settings dir" &&
                           !settings_path() && load_settings() == Settings{} &&
                           cmd_app_settings().ok();
        std::exit(as_expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvane
