#pragma once
// Small private files read and written safely: reading takes only a regular file (not through a
// link, never waiting on a FIFO or reading a device) up to a size bound; writing goes to a fresh
// "<name>.tmp" (0600 whatever the umask), fsync, rename, fsync of the folder. Any thread; the
// caller serialises writers of one file.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The file's bytes, or none when it is missing, not a regular file or longer than `max_bytes`.
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::size_t max_bytes);

// True once `text` is the whole content of `path`. Neither the file nor its temporary name may
// be a link; a stale temporary file is unlinked, never truncated.
bool write_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace orvane
