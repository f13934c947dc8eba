#include "src/menu/menu_events.h"

#include "src/host_base/web_messages.h"
#include "src/menu/menu_table.h"
#include "src/native/external_url.h"
#include "src/updater/background.h"
#include "src/vault/vault_commands.h"

namespace orvane {

MenuEventSinks default_menu_event_sinks() {
  return {lock_now, open_url_telling_page, start_menu_update_check, send_to_web};
}

void handle_menu_event(std::string_view id, const MenuEventSinks& sinks) {
  const MenuRoute route = route_menu_id(id);
  switch (route.kind) {
    case MenuRouteKind::lock:
      sinks.lock();  // does nothing while the lock is off
      return;
    case MenuRouteKind::support:
      (void)sinks.open(std::string(ORVANE_SITE_BASE) + "/support");
      return;
    case MenuRouteKind::privacy:
      (void)sinks.open(std::string(ORVANE_SITE_BASE) + "/privacy");
      return;
    case MenuRouteKind::check_updates:
      sinks.check_updates();
      return;
    case MenuRouteKind::forward:
      sinks.send(WebMessage::menu(route.item));
      return;
    case MenuRouteKind::ignore:
      return;
  }
}

}  // namespace orvane
