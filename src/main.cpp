#include "native/ocr/qx_ocr.h"
#include "src/lib/run_app.h"

int main(int argc, char** argv) {
  // Text recognition runs on one worker thread; the library must not start a pool of its own.
  qx_ocr_limit_threads(argv);
  return orvane::run_app(argc, argv);
}
