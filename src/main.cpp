#include <cstdlib>

#include "src/lib/run_app.h"

int main(int argc, char** argv) {
  // Text recognition runs on one worker thread; the library must not start a pool of its own.
  setenv("OMP_THREAD_LIMIT", "1", 1);
  return orvane::run_app(argc, argv);
}
