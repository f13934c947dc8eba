/*
 * Turns a chosen menu id into calls on the sinks: route_menu_id classifies the id, and the switch
 * then locks, opens a page of the site, starts the update check, messages the web page or does
 * nothing.
 */
#include "src/menu/menu_events.h"

#include "src/host_base/app_state.h"
#include "src/host_base/web_messages.h"
#include "src/links/external_url.h"
#include "src/menu/menu_table.h"
#include "src/updater/background.h"
#include "src/vault/vault_commands.h"

namespace orvane {

MenuEventSinks default_menu_event_sinks() {
  // The initialiser is positional, so this order must follow the fields of MenuEventSinks: lock,
  // open, check_updates, send, site_base.
  return {lock_now, open_url_telling_page, start_menu_update_check, send_to_web, site_base};
}

void handle_menu_event(std::string_view id, const MenuEventSinks& sinks) {
  const MenuRoute route = route_menu_id(id);
  switch (route.kind) {
    case MenuRouteKind::lock:
      if (!sinks.lock()) sinks.send(WebMessage::menu(MenuItem::lock_off));
      return;
    case MenuRouteKind::support:
      (void)sinks.open(sinks.site_base() + "/support");
      return;
    case MenuRouteKind::privacy:
      (void)sinks.open(sinks.site_base() + "/privacy");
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
