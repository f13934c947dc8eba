/*
 * Passes each reported colour scheme to GTK: 1 prefers dark, any other value clears that
 * preference.
 */
#include "src/core/desktop_appearance.h"

#include <gtk/gtk.h>

#include "native/misc/qx_misc.h"

namespace orvane {
namespace {

void on_color_scheme(int32_t scheme) {
  GtkSettings* settings = gtk_settings_get_default();
  // Null when GTK has no default screen.
  if (!settings) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", scheme == 1 ? TRUE : FALSE, nullptr);
}

}  // namespace

void follow_desktop_color_scheme() {
  qx_watch_color_scheme(on_color_scheme);
}

}  // namespace orvane
