// The OpenMP runtime under tesseract reads OMP_THREAD_LIMIT once, as it loads, which is before
// main; a limit set later is ignored and every recognition starts a pool of its own.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "native/ocr/qx_ocr.h"

extern "C" void qx_ocr_limit_threads(char** argv) {
  const char* limit = std::getenv("OMP_THREAD_LIMIT");
  if (limit != nullptr && std::strcmp(limit, "1") == 0) return;
  if (setenv("OMP_THREAD_LIMIT", "1", 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Still here: the start again failed, and this run goes on without the limit.
}
