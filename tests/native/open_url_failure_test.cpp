// Links on a computer where nothing opens them: no browser is set up, and the mail program's
// entry names a program that is gone. Its own executable, since GLib reads the XDG folders once.
#include "native/misc/qx_misc.h"
#include "src/host_base/web_messages.h"
#include "src/links/external_url.h"
#include "src/links/open_external_command.h"
#include "tests/native/main_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class NoWorkingHandler : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-no-handler-XXXXXX";
    root_ = mkdtemp(pattern);
    const fs::path apps = root_ / "data" / "applications";
    fs::create_directories(apps);
    fs::create_directories(root_ / "config");
    std::ofstream(apps / "orvane-gone-mail.desktop")
        << "[Desktop Entry]\nType=Application\nName=Gone\nExec=" << (root_ / "gone").string()
        << " %u\nMimeType=x-scheme-handler/mailto;\nNoDisplay=true\n";
    std::ofstream(apps / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/mailto=orvane-gone-mail.desktop\n";
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "none").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

 private:
  fs::path root_;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new NoWorkingHandler);

const std::vector<std::string> kUnopenable{"https://example.com/privacy",
                                           "mailto:help@orvane.app?subject=Orvane%20support"};

TEST(LinkWithoutHandler, TheLaunchReportsThatNothingOpened) {
  for (const std::string& url : kUnopenable) {
    testing::LaunchReport heard{.reports = 0, .opened = true};
    ASSERT_TRUE(qx_open_url(url.c_str(), testing::LaunchReport::record, &heard)) << url;
    ASSERT_TRUE(
        testing::run_main_loop_until([&] { return heard.reports > 0; }, std::chrono::seconds(20)))
        << url;
    EXPECT_EQ(heard.reports, 1) << url;
    EXPECT_FALSE(heard.opened) << url;
  }
}

TEST(LinkWithoutHandler, OpenExternalAnswersFalse) {
  for (const std::string& url : kUnopenable) {
    const auto result = testing::run_beside_main_loop<CommandResult>(
        [url] { return cmd_open_external(url); }, std::chrono::seconds(20));
    ASSERT_TRUE(result) << url << ": open_external did not answer";
    ASSERT_TRUE(result->ok()) << url;
    EXPECT_EQ(result->value(), false) << url;
  }
}

std::mutex g_scripts_mutex;
std::vector<std::string> g_scripts;

void keep_script(std::string script) {
  const std::lock_guard lock(g_scripts_mutex);
  g_scripts.push_back(std::move(script));
}

std::size_t script_count() {
  const std::lock_guard lock(g_scripts_mutex);
  return g_scripts.size();
}

// A menu item's link or a link in a reply: the page hears which address nothing opened.
TEST(LinkWithoutHandler, ALinkChosenOutsideThePageIsReportedToThePage) {
  set_page_script_delivery(keep_script);
  for (const std::string& url : kUnopenable) {
    g_scripts.clear();
    EXPECT_TRUE(open_url_telling_page(url)) << url;
    ASSERT_TRUE(
        testing::run_main_loop_until([] { return script_count() > 0; }, std::chrono::seconds(20)))
        << url;
    ASSERT_EQ(script_count(), 1u) << url;
    EXPECT_EQ(g_scripts[0], web_message_script(WebMessage::link_failed(url).json())) << url;
  }
  g_scripts.clear();
  EXPECT_FALSE(open_url_telling_page("https://exa mple.com/"));  // refused before any launch
  ASSERT_EQ(script_count(), 1u);
  EXPECT_EQ(g_scripts[0],
            web_message_script(WebMessage::link_failed("https://exa mple.com/").json()));
  set_page_script_delivery(nullptr);
}

}  // namespace
}  // namespace orvane
