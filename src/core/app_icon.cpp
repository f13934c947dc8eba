/*
 * Turns the embedded logo into a list of scaled icons off the main thread and installs it as the
 * default for windows. load_default_window_icon() starts a GTask, read_icon() builds the list on a
 * worker, and on_icon_read() receives it back in the main context. A failure at any step ends in a
 * null list, which leaves the default icon untouched.
 */
#include "src/core/app_icon.h"

#include <gtk/gtk.h>

#include <string>

#include "src/assets/embedded_assets.h"
#include "src/core/asset_lookup.h"

namespace orvane {
namespace {

constexpr const char* kLogoPath = "/logo.png";
// The About dialog draws the first icon of the list as it is; the rest are for the desktop.
constexpr int kIconSizes[] = {128, 256, 64, 48, 32, 16};

void free_icons(gpointer list) {
  g_list_free_full(static_cast<GList*>(list), g_object_unref);
}

GList* icon_sizes(GdkPixbuf* logo) {
  GList* icons = nullptr;
  for (int size : kIconSizes) {
    // A size that cannot be allocated is left out; the others keep their order.
    if (GdkPixbuf* scaled = gdk_pixbuf_scale_simple(logo, size, size, GDK_INTERP_HYPER))
      icons = g_list_append(icons, scaled);
  }
  return icons;
}

// Worker thread: decompress, decode and scale; the task's result is the list, or none.
void read_icon(GTask* task, gpointer, gpointer, GCancellable*) {
  GdkPixbuf* pixbuf = nullptr;
  if (const EmbeddedAsset* asset = find_asset(embedded_assets(), kLogoPath)) {
    if (auto bytes = decompress_asset(*asset)) {
      GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
      if (loader) {
        const std::string_view png = bytes->view();
        const bool written = gdk_pixbuf_loader_write(
            loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
        // A loader must be closed before its last reference goes, so close is called first, even
        // after a failed write.
        if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
          pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
          // The loader owns the pixbuf, so it needs a reference of its own to outlive the loader.
          if (pixbuf) g_object_ref(pixbuf);
        }
        g_object_unref(loader);
      }
    }
  }
  GList* icons = pixbuf ? icon_sizes(pixbuf) : nullptr;
  if (pixbuf) g_object_unref(pixbuf);
  // The destroy function frees the list if the result is never collected.
  g_task_return_pointer(task, icons, icons ? free_icons : nullptr);
}

// Main thread.
void on_icon_read(GObject*, GAsyncResult* result, gpointer) {
  auto* icons = static_cast<GList*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  if (!icons) return;
  gtk_window_set_default_icon_list(icons);
  // Propagating the result passed the list to this function, while GTK keeps references of its own
  // to the icons.
  free_icons(icons);
}

}  // namespace

void load_default_window_icon() {
  GTask* task = g_task_new(nullptr, nullptr, on_icon_read, nullptr);
  g_task_run_in_thread(task, read_icon);
  // The running task holds its own reference until the callback has run.
  g_object_unref(task);
}

}  // namespace orvane
