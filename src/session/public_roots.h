#pragma once
// The fixed set of public root certificates (PEM) that the service HTTP client trusts, compiled
// into the program. Nothing from the machine's trust store is ever added to it.
#include <string_view>

namespace orvane {

std::string_view public_roots_pem();

}  // namespace orvane
