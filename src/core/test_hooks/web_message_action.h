#pragma once
// Test builds only: an application action "test-send-to-web" (parameter: a JSON text) that
// hands the message to send_to_web, so end-to-end tests can raise native events over D-Bus. Only
// a message that is a row of the native-events table is sent, as the host could send no other.
#include <gtk/gtk.h>

namespace orvane {
// Adds the action once; later calls do nothing. Main thread.
void install_web_message_test_action(GtkApplication* app);
}  // namespace orvane
