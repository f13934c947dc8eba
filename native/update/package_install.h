#pragma once
// The per-user install root and the switch between installed versions:
//   <root>/versions/<version>/bin/orvane   one folder per installed version
//   <root>/current -> versions/<version>   a relative link, replaced in one rename
// A package is a gzip-compressed tar of directories and regular files only. It is unpacked
// into versions/.incoming-*, synced, renamed into place, and only then is `current` switched,
// so any failure before the switch leaves `current` as it was. Blocking; call from a worker.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "src/base/status.h"

namespace orvane {

// The install root of an executable at <root>/versions/<v>/bin/orvane, when <root>/current is
// a link and <root> is writable; none otherwise (a system folder, a build tree).
std::optional<std::filesystem::path> install_root_of(const std::filesystem::path& executable);

// The steps of an install, in order; a test may fail any one of them.
enum class InstallStep { unpack, sync, place, link, switch_current, prune };
using InstallFault = std::function<bool(InstallStep)>;  // true = fail this step

// Unpacks `package` as version `version` (already checked: no "/", not "." or "..") and makes
// it current. Keeps the new version, the one current before and `running_version`; removes the
// other versions. On failure the detail says what failed.
Status install_package(const std::filesystem::path& root, const std::string& version,
                       const uint8_t* package, size_t size, const std::string& running_version,
                       const InstallFault& fault = {});

}  // namespace orvane
