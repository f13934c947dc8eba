/*
 * Copies the environment's first language tag into a C buffer, cut to fit.
 */
#include "native/misc/preferred_languages.h"
#include "native/misc/qx_misc.h"

#include <cstring>

extern "C" void qx_preferred_language(char* buffer, ptrdiff_t size) {
  if (buffer == nullptr || size <= 0) return;
  const auto languages = orvane::preferred_languages_from_environment();
  const std::string tag = languages.empty() ? "en" : languages.front();
  // Leaves a byte for the NUL: size 3 cuts "de-DE" to "de".
  const std::size_t length = std::min(tag.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, tag.data(), length);
  buffer[length] = '\0';
}
