#pragma once
// Versions of the application as the update feed names them (semantic versions), and the rule
// that decides whether an offered version is an update: any difference is, so a lower version
// (a switch from "beta" back to "stable") is offered too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;  // without its "-"
  std::string build;        // without its "+"
  bool operator==(const SemVer&) const = default;
};

// A semantic version ("1.0.9", "1.1.0-beta.2", "1.0.8+2"); none for anything else, leading
// zeros and a "/" included (a version also names a folder).
std::optional<SemVer> parse_semver(std::string_view text);

// True unless the two are equal in every part, build metadata included.
bool update_if_version_differs(const SemVer& offered, const SemVer& running);

}  // namespace orvane
