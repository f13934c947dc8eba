/*
 * Turns the locale variables into an ordered list of language tags. Each name is converted by
 * locale_name_to_tag, which answers empty for one it cannot use, and add_unique drops those and
 * repeats. The variables are read through a lookup function, so the ranking itself does not touch
 * the process environment.
 */
#include "native/misc/preferred_languages.h"
#include "native/misc/qx_misc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvane {
namespace {

// Plain ranges, because std::isalnum would depend on the C locale.
bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void add_unique(std::vector<std::string>& tags, std::string tag) {
  // The first occurrence keeps its place, so a repeat cannot change the ranking.
  if (tag.empty() || std::find(tags.begin(), tags.end(), tag) != tags.end()) return;
  tags.push_back(std::move(tag));
}

}  // namespace

std::string locale_name_to_tag(std::string_view name) {
  const auto cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  if (name.empty() || name == "C" || name == "POSIX" || name.size() > 35) return {};
  std::string tag;
  tag.reserve(name.size());
  // Starting as true refuses a leading separator by the same test as a doubled one: "_NO" and
  // "nb__NO" both give an empty tag.
  bool previous_was_separator = true;
  for (char c : name) {
    if (c == '_' || c == '-') {
      if (previous_was_separator) return {};
      tag.push_back('-');
      previous_was_separator = true;
    } else if (is_ascii_alnum(c)) {
      tag.push_back(c);
      previous_was_separator = false;
    } else {
      return {};
    }
  }
  // A trailing separator, as in "nb_", is refused too.
  if (previous_was_separator) return {};
  return tag;
}

std::vector<std::string> preferred_languages(const EnvLookup& env) {
  std::vector<std::string> tags;
  if (auto list = env("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      // In the last item `colon` is npos and substr takes the rest. An empty item, as in "de::en",
      // is dropped by add_unique.
      add_unique(tags, locale_name_to_tag(rest.substr(0, colon)));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = env(name);
    if (!value || value->empty()) continue;
    // The first variable that is set decides, even when it names no language ("C").
    add_unique(tags, locale_name_to_tag(*value));
    break;
  }
  return tags;
}

std::vector<std::string> preferred_languages_from_environment() {
  return preferred_languages([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // Copied because a later change to the environment may invalidate getenv's pointer.
    return std::string(value);
  });
}

}  // namespace orvane

extern "C" void qx_preferred_language(char* buffer, ptrdiff_t size) {
  if (buffer == nullptr || size <= 0) return;
  const auto languages = orvane::preferred_languages_from_environment();
  const std::string tag = languages.empty() ? "en" : languages.front();
  const std::size_t length = std::min(tag.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, tag.data(), length);
  buffer[length] = '\0';
}
