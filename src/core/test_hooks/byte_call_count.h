#pragma once
// Test builds only: a stateful application action "test-byte-calls" whose state (a uint32) is
// the number of byte calls the host has received, so end-to-end tests can see over D-Bus
// (org.gtk.Actions.Describe) which road a page call took.
#include <gtk/gtk.h>

namespace orvane {
// Adds the action once; later calls do nothing. Main thread.
void install_byte_call_count_action(GtkApplication* app);
// Counts one byte call. Main thread.
void count_byte_call();
}  // namespace orvane
