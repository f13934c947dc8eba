#include "native/misc/qx_misc.h"
#include "src/downloads/download_commands.h"
#include "src/downloads/save_download.h"

namespace orvane {

// Only the Downloads folder itself is ever shown: the page names no path.
CommandResult cmd_open_downloads() {
  const auto folder = downloads_folder();
  return CommandResult::success(folder && qx_open_folder(folder->c_str()));
}

}  // namespace orvane
