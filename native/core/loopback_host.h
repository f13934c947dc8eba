#pragma once
// Hosts of URLs: which one a URL names, and whether it is this machine ("localhost",
// 127.0.0.0/8 or ::1, brackets allowed). Pure functions, any thread.
#include <string>
#include <string_view>

namespace orvane {
bool is_loopback_host(std::string_view host);
// The host part of `url` as curl parses it; empty when it does not parse.
std::string url_host(const std::string& url);
}  // namespace orvane
