#pragma once
// The notice shown when a page's web process is gone for good: a modal message over `parent`
// with its texts and its one button. Main thread; returns at once with the notice, which
// closes itself when answered; `on_answer` then runs with true for the button and false when
// the notice was closed another way.
#include <gtk/gtk.h>

#include "native/misc/native_texts.h"

namespace orvane {

using StoppedNoticeAnswer = void (*)(bool button, gpointer data);

GtkWidget* show_stopped_notice(GtkWindow* parent, const StoppedPageTexts& texts,
                               StoppedNoticeAnswer on_answer, gpointer data);

}  // namespace orvane
