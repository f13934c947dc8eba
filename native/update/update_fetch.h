#pragma once
// Downloads of the update feed and its packages: https only, redirects included, the system's
// trust store, a bound on the size and an end to stalled transfers. Blocking; call from a
// worker thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/base/result.h"

namespace orvane {

struct FetchLimits {
  size_t max_bytes = size_t{512} << 20;
  long stall_seconds = 30;  // a transfer that moves no byte for this long is abandoned
  long connect_seconds = 30;
  long total_seconds = 0;  // when above 0, the whole transfer is abandoned after this long
};

// The body of a 2xx answer received whole within the limits, or a failure whose detail says
// what went wrong. `loopback_ca_file` (test builds) is trusted instead of the system roots, and
// only for requests to this machine.
Result<std::vector<uint8_t>> fetch_update_file(const std::string& url, const FetchLimits& limits,
                                               const std::string& loopback_ca_file = {});

}  // namespace orvane
