/*
 * Drives qx_alert with real GTK dialogs and checks which choice it returns. The call blocks until
 * the dialog is answered, so each test first starts a timer that looks for the visible dialog,
 * notes its title and responds in the user's place. One test calls from the main thread, the other
 * from a worker while the main thread runs the loop.
 */
#include "native/misc/qx_misc.h"
#include "tests/time_scale.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Must equal the response ids that qx_alert gives its two buttons.
constexpr int kFirstButton = 1000;
constexpr int kSecondButton = 1001;

struct Answer {
  int response;
  std::string seen_title;
};

// Answers the first alert that shows up with `response`, the way a user would.
gboolean answer_alert(gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      gchar* text = nullptr;
      g_object_get(w->data, "text", &text, nullptr);
      answer->seen_title = text ? text : "";
      g_free(text);
      gtk_dialog_response(GTK_DIALOG(w->data), answer->response);
      // Only the list belongs to the caller, not the windows in it, so it is freed on both ways
      // out and the windows are left alone.
      g_list_free(windows);
      return G_SOURCE_REMOVE;
    }
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;  // not shown yet
}

class AlertTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

TEST_F(AlertTest, FirstButtonIsZeroAnyOtherWayOfClosingIsOne) {
  const std::vector<std::pair<int, int>> cases{
      {kFirstButton, 0},
      {kSecondButton, 1},
      {GTK_RESPONSE_DELETE_EVENT, 1},
      {GTK_RESPONSE_CLOSE, 1},
  };
  for (const auto& [response, expected] : cases) {
    Answer answer{response, {}};
    // The timer holds the address of a local, which works because it removes itself on answering
    // and qx_alert returns only after that.
    g_timeout_add(20, answer_alert, &answer);
    EXPECT_EQ(qx_alert("Move your data?", "Details", "Move", "Quit"), expected) << response;
    EXPECT_EQ(answer.seen_title, "Move your data?");
  }
}

TEST_F(AlertTest, FromAWorkerItRunsOnTheMainThreadAndBlocksTheWorker) {
  Answer answer{kFirstButton, {}};
  g_timeout_add(20, answer_alert, &answer);
  std::atomic<int> choice{-1};
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::thread worker([&] {
    choice = qx_alert("From a worker", "", "Yes", "No");
    // Queued after the choice is stored, so the loop ends only once the worker has its answer.
    g_idle_add(
        [](gpointer l) {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        loop);
  });
  guint guard = g_timeout_add(
      orvane::testing::scaled(std::chrono::seconds(30)).count(),
      [](gpointer l) {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  worker.join();
  g_source_remove(guard);
  g_main_loop_unref(loop);
  EXPECT_EQ(choice.load(), 0);
  EXPECT_EQ(answer.seen_title, "From a worker");
}

}  // namespace
