#include "src/core/main_window_place.h"

#include "src/host_base/async_runtime.h"
#include "src/settings/window_place.h"

namespace orvane {
namespace {

// A drag or a resize sends many configure events; the file is written once they stop.
constexpr guint kSettleMs = 500;

struct KeptPlace {
  WindowPlace place;
  guint timer = 0;  // the pending write, 0 when none
};

void write_soon(KeptPlace* kept);

gboolean on_settled(gpointer data) {
  auto* kept = static_cast<KeptPlace*>(data);
  kept->timer = 0;
  spawn_async([place = kept->place] { save_window_place(place); });
  return G_SOURCE_REMOVE;
}

void write_soon(KeptPlace* kept) {
  if (kept->timer) g_source_remove(kept->timer);
  kept->timer = g_timeout_add(kSettleMs, on_settled, kept);
}

// The size to come back to is the unmaximized one, so a maximized window keeps its old size.
gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* kept = static_cast<KeptPlace*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  if (gtk_window_is_maximized(window)) return FALSE;
  gtk_window_get_position(window, &kept->place.x, &kept->place.y);
  gtk_window_get_size(window, &kept->place.width, &kept->place.height);
  write_soon(kept);
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* kept = static_cast<KeptPlace*>(data);
  const bool maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  if (maximized != kept->place.maximized) {
    kept->place.maximized = maximized;
    write_soon(kept);
  }
  return FALSE;
}

// The window is going (closed, or the application quits): a write still waiting is done now,
// since after a quit no worker would get to it.
void on_destroy(GtkWidget*, gpointer data) {
  auto* kept = static_cast<KeptPlace*>(data);
  if (kept->timer) {
    g_source_remove(kept->timer);
    kept->timer = 0;
    save_window_place(kept->place);
  }
  delete kept;
}

}  // namespace

void restore_main_window_place(GtkWindow* window, int min_width, int min_height) {
  const auto place = load_window_place();
  if (!place) return;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, place->x + place->width / 2,
                                                         place->y + place->height / 2);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  const WindowPlace fitted =
      fit_window_place(*place, {area.x, area.y, area.width, area.height}, min_width, min_height);
  gtk_window_set_default_size(window, fitted.width, fitted.height);
  gtk_window_move(window, fitted.x, fitted.y);
  if (fitted.maximized) gtk_window_maximize(window);
}

void keep_main_window_place(GtkWindow* window) {
  auto* kept = new KeptPlace{};
  kept->place.maximized = gtk_window_is_maximized(window);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), kept);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), kept);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), kept);
}

}  // namespace orvane
