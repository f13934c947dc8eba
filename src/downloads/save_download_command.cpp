/*
 * Ties the save command to the user's Downloads folder and the default disk probe.
 */
#include "src/downloads/download_commands.h"
#include "src/downloads/save_download.h"

namespace orvane {

CommandResult cmd_save_download(const std::string& name, const std::string& data_base64) {
  return save_download_into(downloads_folder(), name, data_base64);
}

}  // namespace orvane
