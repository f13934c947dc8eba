#pragma once
// The menu bar as data: six menus of items in sections, each item with the action it fires and
// its accelerator in GTK's syntax, and the routing of our own item ids. Our own items all fire
// "app.menu" with the item id as target; the standard ones fire an action of their own. Pure
// data; any thread.
#include <optional>
#include <span>
#include <string_view>

#include "src/host_base/web_message_types.h"

namespace orvane {

inline constexpr std::string_view kMenuAction = "menu";  // "app.menu", string target = item id

struct MenuEntry {
  std::string_view label;
  std::string_view action;  // without the "app." prefix
  std::string_view target;  // the item id for kMenuAction, else empty
  std::string_view accel;   // GTK accelerator, empty for none
};

// A run of entries between separators.
struct MenuSection {
  std::span<const MenuEntry> entries;
};

struct MenuDefinition {
  std::string_view title;
  std::span<const MenuSection> sections;
};

std::span<const MenuDefinition> menu_bar_table();

// What handle_menu_event does with an id: four ids the host handles itself, ten it forwards to
// the page, and anything else (unknown, or differently cased) it ignores.
enum class MenuRouteKind { lock, support, privacy, check_updates, forward, ignore };
struct MenuRoute {
  MenuRouteKind kind = MenuRouteKind::ignore;
  MenuItem item = MenuItem::settings;  // meaningful for forward only
};
MenuRoute route_menu_id(std::string_view id);

}  // namespace orvane
