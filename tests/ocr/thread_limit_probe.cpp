// Prints the OpenMP runtime's thread limit and the arguments it got, after the limit step.
#include <omp.h>

#include <cstdio>

#include "native/ocr/qx_ocr.h"

int main(int argc, char** argv) {
  qx_ocr_limit_threads(argv);
  std::printf("%d", omp_get_thread_limit());
  for (int i = 1; i < argc; ++i) std::printf(" %s", argv[i]);
  std::printf("\n");
  return 0;
}
