/*
 * Holds the menu bar as nested constant arrays and decides what an item id leads to. Entries are
 * grouped into sections and sections into titled menus, and menu_bar_table hands out the outermost
 * array as a span, so nothing is built at run time. route_menu_id does not read these tables: it
 * compares the id with four literals and then with kForwarded. An item added here under
 * kMenuAction therefore needs a route as well, or choosing it is ignored.
 */
#include "src/menu/menu_table.h"

#include <array>

namespace orvane {
namespace {

// Hide Others and Show All have no counterpart on a Linux desktop and are left out. The
// sidebar takes Ctrl+Shift+S: "<Primary><Control>s" is the same key as "<Primary>s" here.
constexpr MenuEntry kAppAbout[] = {{"About Orvane", "about", "", ""}};
constexpr MenuEntry kAppUpdates[] = {{"Check for Updates…", kMenuAction, "check-updates", ""}};
constexpr MenuEntry kAppSettings[] = {
    {"Settings…", kMenuAction, "settings", "<Primary>comma"},
    {"Lock Orvane", kMenuAction, "lock", "<Primary>l"},
};
constexpr MenuEntry kAppHide[] = {{"Hide Orvane", "hide", "", "<Primary>h"}};
constexpr MenuEntry kAppQuit[] = {{"Quit Orvane", "quit", "", "<Primary>q"}};

constexpr MenuEntry kFileNew[] = {
    {"New Chat", kMenuAction, "new-chat", "<Primary>n"},
    {"Attach…", kMenuAction, "attach", "<Primary>o"},
    {"Import Chats…", kMenuAction, "import-chats", ""},
};
constexpr MenuEntry kFileExport[] = {
    {"Export Chat as PDF", kMenuAction, "export-pdf", "<Primary><Shift>e"},
};
constexpr MenuEntry kFileClose[] = {{"Close Window", "close-window", "", "<Primary>w"}};

constexpr MenuEntry kEditUndo[] = {
    {"Undo", "undo", "", "<Primary>z"},
    {"Redo", "redo", "", "<Primary><Shift>z"},
};
constexpr MenuEntry kEditClipboard[] = {
    {"Cut", "cut", "", "<Primary>x"},
    {"Copy", "copy", "", "<Primary>c"},
    {"Paste", "paste", "", "<Primary>v"},
    {"Select All", "select-all", "", "<Primary>a"},
};
constexpr MenuEntry kEditDelete[] = {{"Delete Chat…", kMenuAction, "delete-chats", ""}};
constexpr MenuEntry kEditDictation[] = {
    {"Start Dictation", kMenuAction, "dictation", "<Primary><Shift>d"},
};

constexpr MenuEntry kViewSidebar[] = {
    {"Show or Hide Sidebar", kMenuAction, "toggle-sidebar", "<Primary><Shift>s"},
};
constexpr MenuEntry kViewModes[] = {
    {"Direct Chat", kMenuAction, "mode-direct", "<Primary>1"},
    {"Kloak Chat", kMenuAction, "mode-kloak", "<Primary>2"},
};
constexpr MenuEntry kViewFullScreen[] = {{"Toggle Full Screen", "fullscreen", "", "F11"}};

// Minimize iconifies, Zoom maximises (or restores).
constexpr MenuEntry kWindow[] = {
    {"Minimize", "minimize", "", "<Primary>m"},
    {"Zoom", "zoom", "", ""},
};

constexpr MenuEntry kHelp[] = {
    {"Orvane Support", kMenuAction, "support", ""},
    {"Privacy Policy", kMenuAction, "privacy", ""},
};

// Each inner brace is one section, a span over an array above and not a copy, so "Check for
// Updates…" forms a run of its own between "About Orvane" and "Settings…".
constexpr MenuSection kAppSections[] = {
    {kAppAbout}, {kAppUpdates}, {kAppSettings}, {kAppHide}, {kAppQuit}};
constexpr MenuSection kFileSections[] = {{kFileNew}, {kFileExport}, {kFileClose}};
constexpr MenuSection kEditSections[] = {
    {kEditUndo}, {kEditClipboard}, {kEditDelete}, {kEditDictation}};
constexpr MenuSection kViewSections[] = {{kViewSidebar}, {kViewModes}, {kViewFullScreen}};
constexpr MenuSection kWindowSections[] = {{kWindow}};
constexpr MenuSection kHelpSections[] = {{kHelp}};

constexpr MenuDefinition kMenuBar[] = {
    {"Orvane", kAppSections}, {"File", kFileSections},     {"Edit", kEditSections},
    {"View", kViewSections},  {"Window", kWindowSections}, {"Help", kHelpSections},
};

// The size is written out: one item too many fails to compile, but one too few leaves a
// zero-valued MenuItem at the end, so change the number together with the list.
constexpr std::array<MenuItem, 11> kForwarded = {
    MenuItem::settings,    MenuItem::new_chat,     MenuItem::attach,    MenuItem::import_chats,
    MenuItem::export_pdf,  MenuItem::delete_chats, MenuItem::dictation, MenuItem::toggle_sidebar,
    MenuItem::mode_direct, MenuItem::mode_kloak,   MenuItem::lock_off,
};

}  // namespace

std::span<const MenuDefinition> menu_bar_table() {
  // The array has static storage, so the span stays valid for the whole run.
  return kMenuBar;
}

// Exact, case-sensitive comparison: "Lock" and "lock " are not "lock".
MenuRoute route_menu_id(std::string_view id) {
  if (id == "lock") return {MenuRouteKind::lock};
  if (id == "support") return {MenuRouteKind::support};
  if (id == "privacy") return {MenuRouteKind::privacy};
  if (id == "check-updates") return {MenuRouteKind::check_updates};
  for (MenuItem item : kForwarded) {
    // The target in the table has to equal what menu_item_id gives for the item; otherwise the id
    // falls through to ignore.
    if (menu_item_id(item) == id) return {MenuRouteKind::forward, item};
  }
  // A default MenuRoute has kind ignore.
  return {};
}

}  // namespace orvane
