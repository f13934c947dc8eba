#include <cstdlib>

#include "src/lib/run_app.h"

int main(int argc, char** argv) {
  // Text recognition runs on one worker thread; the library must not start a pool of its own.
  // Its OpenMP runtime may have read the limit as it loaded; starting the app again to set it
  // first broke the install at quit, so this stays best effort here.
  setenv("OMP_THREAD_LIMIT", "1", 1);
  return orvane::run_app(argc, argv);
}
