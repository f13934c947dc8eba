// Idle time from the X screen-saver extension, on a display connection of our own so that no
// other code's Xlib state (GDK's) is touched from the idle-lock worker.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cmath>
#include <mutex>

#include "native/lock/lock.h"

namespace {

struct IdleDisplay {
  std::mutex mutex;
  bool opened = false;
  Display* display = nullptr;
  bool has_extension = false;
};

IdleDisplay& idle_display() {
  static IdleDisplay d;
  return d;
}

}  // namespace

extern "C" double qx_idle_seconds(void) {
  IdleDisplay& d = idle_display();
  std::lock_guard lock(d.mutex);
  if (!d.opened) {
    d.opened = true;
    d.display = XOpenDisplay(nullptr);
    int event_base = 0, error_base = 0;
    d.has_extension = d.display && XScreenSaverQueryExtension(d.display, &event_base, &error_base);
  }
  if (!d.display || !d.has_extension) return std::nan("");
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return std::nan("");
  double seconds = std::nan("");
  if (XScreenSaverQueryInfo(d.display, DefaultRootWindow(d.display), info))
    seconds = static_cast<double>(info->idle) / 1000.0;
  XFree(info);
  return seconds;
}
