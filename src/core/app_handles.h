#pragma once
// The shell's process-wide handles, filled by setup_app on the main thread. The set-once cell
// may be read from any thread without a lock. Units below the shell never see these; what they
// may read is in app_state.h.
#include <gtk/gtk.h>

namespace orvane {

// Null until setup_app has run.
GtkApplication* global_app_handle();
// Set-once writer, used by setup_app; a second set is ignored.
void set_global_app_handle(GtkApplication* app);

// The update checks' copy of the application handle, behind its own mutex (held only for the
// swap or the read). The getter returns a new reference (g_object_unref it) or null.
void set_updater_app_handle(GtkApplication* app);
GtkApplication* updater_app_handle_ref();

}  // namespace orvane
