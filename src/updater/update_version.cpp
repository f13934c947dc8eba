/*
 * Parses semantic versions strictly and decides whether an offered one counts as an update.
 * parse_semver peels the text from the right: build metadata, then pre-release, then the three
 * numbers. One bad piece refuses the whole text. The update rule is plain inequality, with no
 * ordering of versions.
 */
#include "src/updater/update_version.h"

#include <charconv>

namespace orvane {
namespace {

// Accepts "0" but not "01", and refuses signs, stray characters and values beyond 64 bits.
std::optional<uint64_t> numeric_part(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric ones without leading zeros when
// `numeric_rule` (pre-release), any when not (build metadata).
bool identifiers(std::string_view text, bool numeric_rule) {
  if (text.empty()) return false;
  size_t start = 0;
  // The bound includes text.size() so that a trailing dot yields one more, empty part: "beta."
  // comes back with start 5, equal to its size, and is refused. After a proper last part start is
  // size + 1 and the loop ends.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (part.empty()) return false;
    bool digits = true;
    for (char c : part) {
      const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!alnum && c != '-') return false;
      if (c < '0' || c > '9') digits = false;
    }
    if (numeric_rule && digits && part.size() > 1 && part[0] == '0') return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  // The plus is split off first because build metadata may hold a dash, as in "1.0.8+a-b", which
  // the pre-release search must not see.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!identifiers(version.build, false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!identifiers(version.pre_release, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const size_t first = text.find('.');
  const size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto major = numeric_part(text.substr(0, first));
  const auto minor = numeric_part(text.substr(first + 1, second - first - 1));
  const auto patch = numeric_part(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

bool update_if_version_differs(const SemVer& offered, const SemVer& running) {
  return !(offered == running);
}

}  // namespace orvane
