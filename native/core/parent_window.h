#pragma once
// The window that native dialogs and the sign-in window are made transient for: window "main".
// The shell owns that window and says how to find it; the platform units ask here, so they need
// nothing of the shell. Main thread only.
typedef struct _GtkWindow GtkWindow;

namespace orvane {

using ParentWindowLookup = GtkWindow* (*)();

// Called by the shell at setup. Until then there is no parent.
void set_parent_window_lookup(ParentWindowLookup lookup);

// The window to attach to, or null (no lookup yet, or window "main" does not exist).
GtkWindow* parent_window();

}  // namespace orvane
