/*
 * Passes the process arguments to run_app and returns its result as exit status.
 */
#include "src/core/run_app.h"

int main(int argc, char** argv) {
  return orvane::run_app(argc, argv);
}
