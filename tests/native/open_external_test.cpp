#include "native/misc/qx_misc.h"
#include "src/links/open_external_command.h"
#include "tests/native/main_loop.h"
#include "tests/time_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

// A default handler for https and mailto links that only writes down the URL argument it was
// given, set up in a temporary XDG data folder before anything reads those folders.
struct RecorderHandler {
  std::filesystem::path root;
  std::filesystem::path log;  // one line per launch

  static RecorderHandler& instance();
  // Lines recorded so far; waits (bounded) until at least `count` are there.
  std::vector<std::string> wait_for_lines(std::size_t count) const;
  void clear() const;
};

}  // namespace orvane::testing

namespace orvane::testing {

namespace fs = std::filesystem;

RecorderHandler& RecorderHandler::instance() {
  static RecorderHandler handler = [] {
    RecorderHandler h;
    char pattern[] = "/tmp/orvane-recorder-XXXXXX";
    h.root = mkdtemp(pattern);
    h.log = h.root / "opened.txt";
    const fs::path apps = h.root / "data" / "applications";
    fs::create_directories(apps);
    fs::create_directories(h.root / "config");
    const fs::path script = h.root / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << h.log.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(apps / "orvane-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\nNoDisplay=true\n";
    std::ofstream(apps / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=orvane-recorder.desktop\n"
           "x-scheme-handler/mailto=orvane-recorder.desktop\n";
    setenv("XDG_DATA_HOME", (h.root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (h.root / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (h.root / "none").c_str(), 1);
    return h;
  }();
  return handler;
}

std::vector<std::string> RecorderHandler::wait_for_lines(std::size_t count) const {
  std::vector<std::string> lines;
  const auto deadline =
      std::chrono::steady_clock::now() + orvane::testing::scaled(std::chrono::seconds(20));
  for (;;) {
    lines.clear();
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void RecorderHandler::clear() const {
  fs::remove(log);
}

namespace {
// Installs the handler before any test touches GLib's XDG folders, which GLib reads once.
class InstallRecorder : public ::testing::Environment {
 public:
  void SetUp() override { RecorderHandler::instance(); }
  void TearDown() override { fs::remove_all(RecorderHandler::instance().root); }
};
const auto* const g_install = ::testing::AddGlobalTestEnvironment(new InstallRecorder);
}  // namespace

}  // namespace orvane::testing

namespace orvane {
namespace {

using testing::RecorderHandler;

// The command as the dispatcher runs it: on a worker, while the main loop runs.
CommandResult open_external(const std::string& url) {
  const auto result = testing::run_beside_main_loop<CommandResult>(
      [url] { return cmd_open_external(url); }, std::chrono::seconds(20));
  return result ? *result : CommandResult::failure("open_external did not answer");
}

TEST(OpenExternal, HandsExactlyTheNormalisedExternalUrlsToTheDefaultHandler) {
  const auto& recorder = RecorderHandler::instance();
  recorder.clear();
  const std::string marker = (recorder.root / "pwned").string();
  struct Case {
    std::string url;
    bool opened;
    std::string received;  // what the handler gets, when opened
  };
  const std::vector<Case> cases{
      {"https://example.com/docs?a=1#part", true, "https://example.com/docs?a=1#part"},
      {"HTTPS://Example.COM", true, "https://example.com/"},
      {"mailto:help@orvane.app?subject=Problem report&body=Hi", true,
       "mailto:help@orvane.app?subject=Problem%20report&body=Hi"},
      {"https://example.com/$(touch " + marker + ")", true,
       "https://example.com/$(touch%20" + marker + ")"},
      {"https://example.com/`touch " + marker + "`;touch " + marker, true,
       "https://example.com/%60touch%20" + marker + "%60;touch%20" + marker},
      {"https://user@example.com/", false, ""},
      {"https://user:pw@example.com/", false, ""},
      {"http://example.com/", false, ""},
      {"file:///etc/passwd", false, ""},
      {"javascript:alert(1)", false, ""},
      {"orvane://localhost/index.html", false, ""},
      {"not a url", false, ""},
      {"", false, ""},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const CommandResult result = open_external(c.url);
    ASSERT_TRUE(result.ok()) << c.url;
    EXPECT_EQ(result.value(), c.opened) << c.url;
    if (c.opened) expected.push_back(c.received);
  }
  auto received = recorder.wait_for_lines(expected.size());
  // Anything opened by mistake would show up shortly after the expected ones.
  orvane::testing::quiet_period(std::chrono::milliseconds(300));
  received = recorder.wait_for_lines(expected.size());
  std::sort(received.begin(), received.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(received, expected);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(OpenExternal, RefusesOverlongAddressesAndPassesOnlyTheMailFieldsItKnows) {
  const auto& recorder = RecorderHandler::instance();
  recorder.clear();
  const std::string base = "https://example.com/";
  struct Case {
    std::string url;
    bool opened;
    std::string received;  // what the handler gets, when opened
  };
  const std::vector<Case> cases{
      {base + std::string(200 * 1024, 'a'), false, ""},
      {base + std::string(32 * 1024 + 1 - base.size(), 'b'), false, ""},
      {base + std::string(32 * 1024 - base.size(), 'c'), true,
       base + std::string(32 * 1024 - base.size(), 'c')},
      {"mailto:help@orvane.app?subject=Hi&attach=/etc/passwd&body=Text&ATTACH=%2Froot&"
       "Cc=a@example.com&bcc=b@example.com&to=c@example.com&%61ttach=x&attachment=y",
       true, "mailto:help@orvane.app?subject=Hi&body=Text&Cc=a@example.com&bcc=b@example.com"},
      {"mailto:help@orvane.app?attach=/etc/passwd", true, "mailto:help@orvane.app"},
      {"mailto:?%53ubject=Hi&&BODY=x&x-attach=y", true, "mailto:?%53ubject=Hi&BODY=x"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const CommandResult result = open_external(c.url);
    ASSERT_TRUE(result.ok()) << c.url.substr(0, 80);
    EXPECT_EQ(result.value(), c.opened) << c.url.substr(0, 80) << " (" << c.url.size() << " bytes)";
    if (c.opened) expected.push_back(c.received);
  }
  auto received = recorder.wait_for_lines(expected.size());
  orvane::testing::quiet_period(std::chrono::milliseconds(300));
  received = recorder.wait_for_lines(expected.size());
  // Long lines are compared whole but shown by their start and size.
  auto brief = [](std::vector<std::string> lines) {
    for (auto& line : lines)
      if (line.size() > 100)
        line = line.substr(0, 40) + "... (" + std::to_string(line.size()) + " bytes)";
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(brief(received), brief(expected));
  std::sort(received.begin(), received.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(received == expected);
}

TEST(QxOpenUrl, RefusesOtherSchemesAndMalformedText) {
  int reports = 0;
  const auto count = [](void* context, bool) { ++*static_cast<int*>(context); };
  for (const char* url : {"HTTPS://example.com/", "http://example.com/", "https://exa mple.com/",
                          "ftp://example.com/", "", "mailto"}) {
    EXPECT_FALSE(qx_open_url(url, count, &reports)) << url;
  }
  EXPECT_FALSE(qx_open_url(nullptr, count, &reports));
  orvane::testing::run_main_loop_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(reports, 0);  // a refusal is answered by the false alone
}

TEST(QxOpenUrl, ReportsOnceThatTheDefaultHandlerStarted) {
  const auto& recorder = RecorderHandler::instance();
  recorder.clear();
  orvane::testing::LaunchReport heard;
  ASSERT_TRUE(
      qx_open_url("https://example.com/started", orvane::testing::LaunchReport::record, &heard));
  ASSERT_TRUE(orvane::testing::run_main_loop_until([&] { return heard.reports > 0; },
                                                   std::chrono::seconds(20)));
  EXPECT_TRUE(heard.opened);
  EXPECT_EQ(recorder.wait_for_lines(1), std::vector<std::string>{"https://example.com/started"});
  orvane::testing::run_main_loop_until([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(heard.reports, 1);
}

}  // namespace
}  // namespace orvane
