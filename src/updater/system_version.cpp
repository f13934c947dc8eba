/*
 * Reads the system's version out of a property-list file and compares it with the minimum an
 * update asks for. system_too_old drives the other two functions: it loads the file, cuts out the
 * version text, parses both sides and compares them. Anything missing or malformed on the way ends
 * in false, so the update is kept.
 */
#include "src/updater/system_version.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <tuple>

namespace orvane {

std::optional<DottedVersion> parse_dotted_version(std::string_view text) {
  uint32_t parts[3] = {0, 0, 0};
  size_t start = 0;
  // Each pass reads one part up to the next dot: "13.3" fills 13 and 3, then breaks with the third
  // part still 0. "13." leaves an empty second part and is refused.
  for (int i = 0; i < 3; ++i) {
    const size_t end = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (part.empty()) return std::nullopt;
    const auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
    if (error != std::errc() || stop != part.data() + part.size()) return std::nullopt;
    if (end >= text.size()) break;
    start = end + 1;
  }
  return DottedVersion{parts[0], parts[1], parts[2]};
}

std::optional<std::string> product_version_of(std::string_view plist_text) {
  const size_t key = plist_text.find("<key>ProductVersion</key>");
  if (key == std::string_view::npos) return std::nullopt;
  const size_t open = plist_text.find("<string>", key);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t begin = open + std::string_view("<string>").size();
  const size_t close = plist_text.find("</string>", begin);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(plist_text.substr(begin, close - begin));
}

bool system_too_old(const std::optional<std::string>& minimum,
                    const std::optional<std::filesystem::path>& version_file) {
  if (!minimum || !version_file) return false;
  std::ifstream in(*version_file, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const auto system_text = product_version_of(text.str());
  const auto wanted = parse_dotted_version(*minimum);
  const auto system = system_text ? parse_dotted_version(*system_text) : std::nullopt;
  if (!wanted || !system) return false;
  // Compares major, then minor, then patch as numbers, so 13.10 is not below 13.9.
  return std::tie(system->major, system->minor, system->patch) <
         std::tie(wanted->major, wanted->minor, wanted->patch);
}

}  // namespace orvane
