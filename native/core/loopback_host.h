#pragma once
// Whether a URL host names this machine: "localhost", 127.0.0.0/8 or ::1 (brackets allowed).
#include <string_view>

namespace orvane {
bool is_loopback_host(std::string_view host);
}
