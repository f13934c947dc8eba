#pragma once
// The update feed's release manifest: {version, notes, pub_date, platforms: {"<os>-<arch>":
// {url, signature}}, minimumSystemVersion?}. Only what an update needs is read, and every
// field is checked before anything is downloaded.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";

struct ReleaseEntry {
  std::string version;         // a semantic version
  std::string url;             // https, with a host and no user information
  std::string signature_file;  // the .minisig text (the manifest holds it in Base64)
  std::optional<std::string> minimum_system_version;  // only when it is a text
};

enum class ManifestKind { entry, none, error };

struct ManifestReading {
  ManifestKind kind = ManifestKind::error;
  ReleaseEntry entry;  // for `entry`
};

ManifestReading read_release_manifest(std::string_view json);

// Whether `url` may be fetched for an update: https, a host, no user name or password.
bool is_update_url(const std::string& url);

// What the signature's trusted comment must say, binding the package to its version and
// channel: "orvane {version} linux-x86_64 {channel}".
std::string expected_trusted_comment(std::string_view version, std::string_view channel);

}  // namespace orvane
