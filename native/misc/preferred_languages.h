#pragma once
// The user's preferred languages as BCP 47 tags, most preferred first, read from the locale
// environment the way gettext ranks it: LANGUAGE (a colon list), then the first set of LC_ALL,
// LC_MESSAGES and LANG. Pure and thread-safe given a pure lookup; the web view is told these
// so that its navigator.languages matches the desktop's language.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// One POSIX locale name ("nb_NO.UTF-8@euro") as a tag ("nb-NO"); empty for "C", "POSIX" and
// anything that is not made of ASCII letters and digits.
std::string locale_name_to_tag(std::string_view name);

// Tags without repeats; empty when the environment names no language.
std::vector<std::string> preferred_languages(const EnvLookup& env);

// The same over the process environment.
std::vector<std::string> preferred_languages_from_environment();

}  // namespace orvane
