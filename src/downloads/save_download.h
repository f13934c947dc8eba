#pragma once
// Writing one file that the page hands over into the Downloads folder, never over anything that
// exists: the bytes go to a hidden file of their own first and are then moved under the free
// name with a rename that refuses to replace. Main thread (the dispatcher runs it inline).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "src/downloads/download_names.h"
#include "src/host_base/command_result.h"

namespace orvane {

inline constexpr std::size_t kSaveDownloadMaxBase64 = 280'000'000;
inline constexpr std::size_t kSaveDownloadMaxBytes = 209'715'200;

// The Downloads folder of this user, not created; nothing when there is none.
std::optional<std::string> downloads_folder();

// The body of `save_download` with the folder given: the stored file name, or "size",
// "bad data", "no downloads folder", "write failed: <reason>". `taken` picks the free name; a
// file that appears under it before the move (another program's) is still never replaced.
CommandResult save_download_into(const std::optional<std::string>& folder, std::string_view name,
                                 std::string_view data_base64,
                                 const PathTaken& taken = path_taken_on_disk);

}  // namespace orvane
