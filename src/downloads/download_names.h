#pragma once
// The names under which files land in the Downloads folder: the cleaner that turns a proposed
// name (possibly a path from the page or a web download) into one safe file name, and the
// picker of the first name not yet taken. Pure apart from the probe; any thread.
#include <functional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view kDefaultDownloadName = "Orvane download";
inline constexpr std::size_t kDownloadNameMaxChars = 120;
// Linux allows 255 bytes a name; the rest leaves room for " 9999".
inline constexpr std::size_t kDownloadNameMaxBytes = 250;

// The last path component, trimmed, ":" and control characters turned into "-", leading dots
// removed, cut to 120 characters and 250 bytes at a character boundary; "Orvane download" when
// nothing is left. Never holds "/" or "\", never starts with ".". Input is UTF-8.
std::string clean_download_name(std::string_view proposed);

// "<stem> <n><extension>", split at the last dot that is not the first character.
std::string numbered_download_name(const std::string& name, int n);

// Whether something (a file, a folder, a dangling link) is at the path.
using PathTaken = std::function<bool(const std::string& path)>;

// folder + "/" + the name, or its first free numbered alternative (2 to 9999); the plain path
// when all are taken, so that the exclusive create then fails.
std::string choose_free_download_path(const std::string& folder, const std::string& name,
                                      const PathTaken& taken);

// The probe the host uses: lstat, so a dangling symbolic link counts as taken.
bool path_taken_on_disk(const std::string& path);

}  // namespace orvane
