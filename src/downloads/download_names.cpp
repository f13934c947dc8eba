/*
 * Turns a proposed name into a single file name and looks for a free path for it.
 * clean_download_name works on the units from split_utf8, so trimming, replacing and cutting do
 * not split a character; choose_free_download_path then asks the given probe about the plain name
 * and its numbered variants in turn. The answer reserves nothing: another program can take the
 * path afterwards, so the caller must still create the file without replacing.
 */
#include "src/downloads/download_names.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

namespace orvane {
namespace {

// The view points into the text given to split_utf8, or at a literal for a replaced character, so
// that text must outlive the points.
struct CodePoint {
  char32_t value;
  std::string_view bytes;
};

// The page's JSON reader hands over valid UTF-8; a stray byte is still kept as one unit.
std::vector<CodePoint> split_utf8(std::string_view text) {
  std::vector<CodePoint> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    if (i + length > text.size()) length = 1;
    // Masks off the length marker of the lead byte: for C3 A9 the mask is 1F, leaving 3, and the
    // loop makes (3 << 6) | 29 = E9 in hex.
    char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        // Only the lead is consumed, and the bytes after it are read afresh as units of their own.
        length = 1;
        value = lead;
        break;
      }
      value = (value << 6) | (next & 0x3F);
    }
    out.push_back({value, text.substr(i, length)});
    i += length;
  }
  return out;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string clean_download_name(std::string_view proposed) {
  // A byte search is enough, as neither separator can occur inside a multi-byte UTF-8 character. A
  // name ending in a separator becomes empty and gets the default.
  const std::size_t slash = proposed.find_last_of("/\\");
  if (slash != std::string_view::npos) proposed = proposed.substr(slash + 1);
  std::vector<CodePoint> points = split_utf8(proposed);

  std::size_t begin = 0;
  std::size_t end = points.size();
  while (begin < end && is_unicode_space(points[begin].value)) ++begin;
  while (end > begin && is_unicode_space(points[end - 1].value)) --end;

  // Replacing comes after the trim, so a tab at either end disappears while one inside the name
  // becomes "-".
  std::vector<CodePoint> kept;
  for (std::size_t i = begin; i < end; ++i) {
    if (points[i].value == ':' || is_control(points[i].value))
      kept.push_back({U'-', "-"});
    else
      kept.push_back(points[i]);
  }
  std::size_t dots = 0;
  while (dots < kept.size() && kept[dots].value == '.') ++dots;

  std::string name;
  std::size_t chars = 0;
  // Dropping leading dots can expose inner spaces, and the cut can end among them: a dot, 130
  // spaces and "a" would otherwise give a name of blanks.
  bool only_space = true;
  for (std::size_t i = dots; i < kept.size() && chars < kDownloadNameMaxChars; ++i, ++chars) {
    // Stops before the character that would cross the limit: 83 characters of three bytes make
    // 249, and the 84th is left out.
    if (name.size() + kept[i].bytes.size() > kDownloadNameMaxBytes) break;
    name.append(kept[i].bytes);
    if (!is_unicode_space(kept[i].value)) only_space = false;
  }
  if (name.empty() || only_space) return std::string(kDefaultDownloadName);
  return name;
}

std::string numbered_download_name(const std::string& name, int n) {
  const std::size_t dot = name.rfind('.');
  // With n = 2, "a.tar.gz" becomes "a.tar 2.gz" and "notes" becomes "notes 2".
  const bool split = dot != std::string::npos && dot > 0;
  const std::string stem = split ? name.substr(0, dot) : name;
  const std::string extension = split ? name.substr(dot) : std::string();
  return stem + " " + std::to_string(n) + extension;
}

std::string choose_free_download_path(const std::string& folder, const std::string& name,
                                      const PathTaken& taken) {
  const std::string plain = folder + "/" + name;
  if (!taken(plain)) return plain;
  // Starts at 2 because the plain name counts as the first.
  for (int n = 2; n <= 9999; ++n) {
    std::string candidate = folder + "/" + numbered_download_name(name, n);
    if (!taken(candidate)) return candidate;
  }
  return plain;
}

bool path_taken_on_disk(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace orvane
