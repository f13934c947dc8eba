/*
 * Prints a fixed failure line to stderr and returns exit status 1.
 */
#include "src/lib/run_app.h"

#include <cstdio>

namespace orvane {
int run_app(int, char**) {
  std::fputs("Orvane failed to start\n", stderr);
  return 1;
}
}  // namespace orvane
