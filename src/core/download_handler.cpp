#include "src/core/download_handler.h"

#include <optional>
#include <string>

#include "src/downloads/download_names.h"
#include "src/downloads/save_download.h"

namespace orvane {
namespace {

// Captured when the handler is installed; nothing when the folder could not be resolved.
std::optional<std::string>& captured_folder() {
  static std::optional<std::string> folder;
  return folder;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const auto& folder = captured_folder();
  // Without a folder or a name WebKit keeps its own choice.
  if (!folder || suggested == nullptr || suggested[0] == '\0') return FALSE;
  const std::string name = clean_download_name(suggested);
  const std::string path = choose_free_download_path(*folder, name, path_taken_on_disk);
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void install_download_handler(WebKitWebContext* context) {
  captured_folder() = downloads_folder();
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace orvane
