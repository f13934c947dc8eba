#include "native/misc/qx_misc.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The arguments this process was started with, as the kernel recorded them.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string current;
  for (char c : all) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  return args;
}

}  // namespace

namespace {

// Starts `exe` with this process's arguments once this process has gone.
void start_after_exit(const char* exe) {
  std::vector<std::string> args = own_arguments();
  if (!exe || !*exe || args.empty()) return;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec. The new instance must start after this one has
    // left the session bus, or it would hand its activation to the dying process; so close
    // the inherited descriptors and wait (bounded) for the parent to go.
    syscall(SYS_close_range, 3u, ~0u, 0u);
    setsid();
    const struct timespec pause = {0, 50 * 1000 * 1000};
    for (int i = 0; i < 200 && getppid() == parent; ++i) nanosleep(&pause, nullptr);
    execv(exe, argv.data());
    _exit(127);
  }
}

}  // namespace

extern "C" void qx_relaunch(void) {
  char exe[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length > 0) {
    exe[length] = '\0';
    start_after_exit(exe);
  }
  // Whatever the launch did, this process ends.
  std::exit(0);
}

extern "C" void qx_relaunch_into(const char* executable) {
  start_after_exit(executable);
  std::exit(0);
}
