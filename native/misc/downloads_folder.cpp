/*
 * Copies the path of the Downloads folder whole into the caller's buffer, or reports false.
 */
#include "native/misc/qx_misc.h"

#include <glib.h>

#include <cstring>
#include <string>

extern "C" bool qx_downloads_folder(char* buffer, ptrdiff_t size) {
  if (buffer == nullptr || size <= 0) return false;
  // Each later failure leaves an empty string.
  buffer[0] = '\0';
  // The desktop's own Downloads folder (user-dirs.dirs); without one, the home folder's.
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder;
  if (special != nullptr && special[0] != '\0') {
    folder = special;
  } else {
    const char* home = g_get_home_dir();
    if (home == nullptr || home[0] == '\0') return false;
    folder = std::string(home) + "/Downloads";
  }
  // The NUL counts too: "/home/a/Downloads" has 17 bytes and needs a size of 18.
  if (folder.size() + 1 > static_cast<std::size_t>(size)) return false;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return true;
}
