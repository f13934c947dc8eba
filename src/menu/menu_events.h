#pragma once
// What choosing one of our own menu items does. The host acts on lock (with the lock off the
// page is told, and opens the setting that turns it on), the two links to the configured site
// (a link nothing could open is reported to the page) and the update check; the page gets
// every other known id as {type: "menu", id}; anything else is ignored. Main thread; never
// blocks.
#include <string>
#include <string_view>

#include "src/host_base/web_message_types.h"

namespace orvane {

// Where handle_menu_event's work goes; tests pass their own.
struct MenuEventSinks {
  bool (*lock)();  // true when it locked: the lock is on
  bool (*open)(const std::string& url);
  void (*check_updates)();
  void (*send)(const WebMessage& message);
  std::string (*site_base)();
};

MenuEventSinks default_menu_event_sinks();

void handle_menu_event(std::string_view id, const MenuEventSinks& sinks);
inline void handle_menu_event(std::string_view id) {
  handle_menu_event(id, default_menu_event_sinks());
}

}  // namespace orvane
