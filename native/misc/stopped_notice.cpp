/*
 * Builds and shows a modal warning with one button and passes the user's choice to a callback. The
 * callback and its data travel in a heap-allocated Answer that belongs to the signal connection.
 */
#include "native/misc/stopped_notice.h"

#include <string>

namespace orvane {
namespace {

struct Answer {
  StoppedNoticeAnswer call;
  gpointer data;
};

// Copied first: destroying the dialog frees the answer with its signal handler.
void on_response(GtkDialog* dialog, int response, gpointer data) {
  const Answer answer = *static_cast<Answer*>(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the dialog by other means gives a different response code, hence false.
  answer.call(response == GTK_RESPONSE_ACCEPT, answer.data);
}

void free_answer(gpointer data, GClosure*) {
  delete static_cast<Answer*>(data);
}

}  // namespace

GtkWidget* show_stopped_notice(GtkWindow* parent, const StoppedPageTexts& texts,
                               StoppedNoticeAnswer on_answer, gpointer data) {
  // GTK wants NUL-terminated strings, which a string_view does not promise.
  const std::string title(texts.title), body(texts.body), button(texts.button);
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", body.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), button.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // free_answer runs when the handler goes away, so the Answer is also freed if the dialog is
  // destroyed with its parent before any response.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new Answer{on_answer, data},
                        free_answer, static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
  return dialog;
}

}  // namespace orvane
