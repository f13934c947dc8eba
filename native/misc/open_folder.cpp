#include "native/core/main_thread.h"
#include "native/misc/qx_misc.h"

#include <gio/gio.h>

#include <string>

namespace {

void show_folder(const std::string& uri) {
  GError* error = nullptr;
  // The file manager gets the folder's file URI as one argument; no shell is involved.
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    g_warning("no file manager opened the folder: %s", error ? error->message : "unknown");
    g_clear_error(&error);
  }
}

}  // namespace

extern "C" bool qx_open_folder(const char* path) {
  if (path == nullptr || path[0] != '/' || !g_file_test(path, G_FILE_TEST_IS_DIR)) return false;
  gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  if (uri == nullptr) return false;
  std::string text(uri);
  g_free(uri);
  orvane::run_on_main([text] { show_folder(text); });
  return true;
}
