#pragma once
// The minimum-system check of an update: dotted versions ("13.3", "13.6.1") and the system's
// own version read from its version file. This build has no such file, so the check is
// skipped; the rule stays for the feed's field and is tested on fixtures.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct DottedVersion {
  uint32_t major = 0, minor = 0, patch = 0;
};

// First part required; second and third default to 0; every present part a decimal integer
// that fits in 32 bits; parts after the third are not read.
std::optional<DottedVersion> parse_dotted_version(std::string_view text);

// The text between "<string>" and "</string>" after "<key>ProductVersion</key>".
std::optional<std::string> product_version_of(std::string_view plist_text);

// True when the update must be dropped: both versions read and the system's is lower. Any
// missing or unreadable part skips the check (false).
bool system_too_old(const std::optional<std::string>& minimum,
                    const std::optional<std::filesystem::path>& version_file);

}  // namespace orvane
