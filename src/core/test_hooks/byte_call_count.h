#pragma once
// Test builds only: stateful application actions whose state (a uint32) counts the byte calls
// the host has received, "test-byte-calls" all of them and "test-socket-byte-calls" those that
// came over the page's own socket, so end-to-end tests can see over D-Bus
// (org.gtk.Actions.Describe) which road a page call took.
#include <gtk/gtk.h>

namespace orvane {
// Adds the actions once; later calls do nothing. Main thread.
void install_byte_call_count_action(GtkApplication* app);
// Counts one byte call, by either road. Main thread.
void count_byte_call();
// Counts one byte call that came over the socket. Main thread.
void count_socket_byte_call();
// True when ORVANE_TEST_NO_BYTE_SOCKET is set: the host hands no page a socket, so a test or a
// bench can take the user-message road. Any thread.
bool byte_socket_withheld();
}  // namespace orvane
