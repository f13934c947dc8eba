/*
 * Shows a modal warning with two buttons and returns 0 for the first and 1 for any other outcome.
 * The dialog has to run on the main thread: a call from there runs it directly, and a call from
 * another thread queues it and blocks until the answer is stored.
 */
#include "native/core/main_thread.h"
#include "native/core/parent_window.h"
#include "native/misc/qx_misc.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>
#include <string>

namespace {

constexpr int kFirstButton = 1000;
constexpr int kSecondButton = 1001;

int32_t run_alert(const std::string& title, const std::string& message, const std::string& first,
                  const std::string& second) {
  GtkWindow* parent = orvane::parent_window();
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), first.c_str(), kFirstButton);
  gtk_dialog_add_button(GTK_DIALOG(dialog), second.c_str(), kSecondButton);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kFirstButton);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_present(GTK_WINDOW(dialog));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the window without a button gives a negative GTK response, which also counts as 1.
  return response == kFirstButton ? 0 : 1;
}

}  // namespace

extern "C" int32_t qx_alert(const char* title, const char* message, const char* first_button,
                            const char* second_button) {
  const std::string t = title ? title : "", m = message ? message : "";
  const std::string a = first_button ? first_button : "", b = second_button ? second_button : "";
  // Waiting below on the main thread would block the thread that has to run the dialog.
  if (orvane::on_main_thread()) return run_alert(t, m, a, b);

  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  int32_t choice = 1;
  // Capturing locals by reference works because this frame stays until done is set.
  orvane::run_on_main([&] {
    const int32_t c = run_alert(t, m, a, b);
    std::lock_guard<std::mutex> lock(mutex);
    choice = c;
    done = true;
    // Notified under the lock, so the waiter cannot return and destroy the condition variable
    // during this call.
    answered.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex);
  answered.wait(lock, [&] { return done; });
  return choice;
}
