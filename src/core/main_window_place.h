#pragma once
// Window "main" opens where it was last left: the kept place (src/settings/window_place.h) is
// fitted to the screen it falls on before the window is shown, and every later move, resize or
// (un)maximize is kept again. Main thread only.
#include <gtk/gtk.h>

namespace orvane {

// Before the window is first shown: its kept size, position and maximized state, if any.
void restore_main_window_place(GtkWindow* window, int min_width, int min_height);

// From now on, keeps the window's place: shortly after it settles, on a worker; at once when
// the window goes away.
void keep_main_window_place(GtkWindow* window);

}  // namespace orvane
