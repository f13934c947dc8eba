// The menu bar walked as the GMenuModel GTK draws, the accelerator check, and the routing of
// item ids (no display needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/menu/menu_bar.h"
#include "src/menu/menu_events.h"
#include "src/menu/menu_table.h"

namespace orvane {
namespace {

// One menu item flattened to text; an attribute the model does not carry is held as an empty
// string.
struct WalkedItem {
  std::string label, action, target, accel;
};
struct WalkedMenu {
  std::string title;
  std::vector<std::vector<WalkedItem>> sections;
};

// Asks for the attribute as type "s", so an absent attribute and one of another type both read as
// "". GLib hands over a newly allocated string, which is copied into the result and then freed
// here.
std::string string_attribute(GMenuModel* model, int index, const char* name) {
  gchar* value = nullptr;
  if (!g_menu_model_get_item_attribute(model, index, name, "s", &value)) return "";
  std::string text(value);
  g_free(value);
  return text;
}

// Goes down three levels: each bar entry links to a submenu, each submenu entry links to a
// section, and the section holds the items. It expects both links to be there, so an item placed
// directly in a submenu, outside a section, would break the walk.
std::vector<WalkedMenu> walk(GMenuModel* bar) {
  std::vector<WalkedMenu> menus;
  for (int m = 0; m < g_menu_model_get_n_items(bar); ++m) {
    WalkedMenu menu{string_attribute(bar, m, G_MENU_ATTRIBUTE_LABEL), {}};
    GMenuModel* submenu = g_menu_model_get_item_link(bar, m, G_MENU_LINK_SUBMENU);
    for (int s = 0; s < g_menu_model_get_n_items(submenu); ++s) {
      GMenuModel* section = g_menu_model_get_item_link(submenu, s, G_MENU_LINK_SECTION);
      std::vector<WalkedItem> items;
      for (int i = 0; i < g_menu_model_get_n_items(section); ++i) {
        items.push_back({string_attribute(section, i, G_MENU_ATTRIBUTE_LABEL),
                         string_attribute(section, i, G_MENU_ATTRIBUTE_ACTION),
                         string_attribute(section, i, G_MENU_ATTRIBUTE_TARGET),
                         string_attribute(section, i, "accel")});
      }
      menu.sections.push_back(std::move(items));
      // g_menu_model_get_item_link returns a reference the caller owns, so the section is released
      // here and the submenu after its last section.
      g_object_unref(section);
    }
    g_object_unref(submenu);
    menus.push_back(std::move(menu));
  }
  return menus;
}

TEST(MenuBar, HasSixMenusInOrderWithTheirSections) {
  GMenuModel* model = menu_bar_model(menu_bar_table());
  const auto menus = walk(model);
  // The walk copied every string, so the model can go before the comparisons.
  g_object_unref(model);
  std::vector<std::string> titles;
  // The number of items in each section of each menu. File, for example, is {3, 1, 1}: New Chat,
  // Attach and Import Chats, then Export Chat as PDF, then Close Window. An item that moves across
  // a separator changes this even when the order of the rows stays the same.
  std::vector<std::vector<size_t>> shape;
  for (const auto& menu : menus) {
    titles.push_back(menu.title);
    std::vector<size_t> sizes;
    for (const auto& section : menu.sections) sizes.push_back(section.size());
    shape.push_back(sizes);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Orvane", "File", "Edit", "View", "Window", "Help"}));
  // Hide Others and Show All have no Linux counterpart, so the first menu has two fewer items.
  EXPECT_EQ(shape, (std::vector<std::vector<size_t>>{
                       {1, 1, 2, 1, 1}, {3, 1, 1}, {2, 4, 1, 1}, {1, 2, 1}, {2}, {2}}));
}

TEST(MenuBar, EveryItemFiresItsActionWithItsKey) {
  GMenuModel* model = menu_bar_model(menu_bar_table());
  std::vector<std::string> rows;
  for (const auto& menu : walk(model))
    for (const auto& section : menu.sections)
      for (const auto& item : section)
        rows.push_back(item.label + "|" + item.action + "|" + item.target + "|" + item.accel);
  g_object_unref(model);
  // Each row is label|action|target|accelerator. Items that share app.menu are told apart by their
  // target, the id that the event routing receives; the others have an action of their own and no
  // target, which leaves two bars together, as in "app.about||".
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "About Orvane|app.about||",
                      "Check for Updates…|app.menu|check-updates|",
                      "Settings…|app.menu|settings|<Primary>comma",
                      "Lock Orvane|app.menu|lock|<Primary>l",
                      "Hide Orvane|app.hide||<Primary>h",
                      "Quit Orvane|app.quit||<Primary>q",
                      "New Chat|app.menu|new-chat|<Primary>n",
                      "Attach…|app.menu|attach|<Primary>o",
                      "Import Chats…|app.menu|import-chats|",
                      "Export Chat as PDF|app.menu|export-pdf|<Primary><Shift>e",
                      "Close Window|app.close-window||<Primary>w",
                      "Undo|app.undo||<Primary>z",
                      "Redo|app.redo||<Primary><Shift>z",
                      "Cut|app.cut||<Primary>x",
                      "Copy|app.copy||<Primary>c",
                      "Paste|app.paste||<Primary>v",
                      "Select All|app.select-all||<Primary>a",
                      "Delete Chat…|app.menu|delete-chats|",
                      "Start Dictation|app.menu|dictation|<Primary><Shift>d",
                      "Show or Hide Sidebar|app.menu|toggle-sidebar|<Primary><Shift>s",
                      "Direct Chat|app.menu|mode-direct|<Primary>1",
                      "Kloak Chat|app.menu|mode-kloak|<Primary>2",
                      "Toggle Full Screen|app.fullscreen||F11",
                      "Minimize|app.minimize||<Primary>m",
                      "Zoom|app.zoom||",
                      "Orvane Support|app.menu|support|",
                      "Privacy Policy|app.menu|privacy|",
                  }));
}

TEST(MenuBar, ItsOwnAcceleratorsAreAllDistinct) {
  EXPECT_EQ(accelerator_fault(menu_bar_table()), std::nullopt);
}

// A second item on a key already taken, as GTK reads both.
TEST(MenuBar, RefusesTwoItemsOnOneKey) {
  struct Case {
    const char* taken;
    const char* again;
    bool clash;
  };
  // Accelerators clash by the key and modifiers they stand for, not by their spelling: naming
  // Control next to Primary adds nothing, while Shift makes another key.
  const Case cases[] = {
      {"<Primary>s", "<Primary><Control>s", true},  // Control is Primary here
      {"<Primary>s", "<Primary><Shift>s", false},
      {"<Primary>c", "<Control>c", true},
      {"F11", "F11", true},
      {"<Primary>q", "<Primary>w", false},
  };
  for (const Case& c : cases) {
    const MenuEntry entries[] = {{"First", "one", "", c.taken}, {"Second", "two", "", c.again}};
    const MenuSection sections[] = {{entries}};
    const MenuDefinition menus[] = {{"Menu", sections}};
    EXPECT_EQ(accelerator_fault(menus).has_value(), c.clash) << c.taken << " / " << c.again;
  }
  // An accelerator whose key name GTK does not know is a fault by itself, with no second item
  // involved.
  const MenuEntry bad[] = {{"Odd", "odd", "", "<Primary>nosuchkey"}};
  const MenuSection sections[] = {{bad}};
  const MenuDefinition menus[] = {{"Menu", sections}};
  EXPECT_TRUE(accelerator_fault(menus).has_value());
}

struct Recorded {
  std::vector<std::string> calls;
};
// The sinks below capture nothing and reach the record through this pointer, so a test must set it
// before it handles an event. It points at a local of the test and is cleared once the events are
// done.
Recorded* g_recorded = nullptr;

// What the lock sink answers. It is shared by the tests, so one that turns it off must turn it on
// again.
bool g_lock_on = true;
const char* const kConfiguredSite = "https://127.0.0.1:8443/site";

// The sinks are given by position, so their order must follow the members of MenuEventSinks. Each
// one but the last writes a line to the record; a message for the page becomes its type and id, as
// in "send menu settings".
MenuEventSinks recording_sinks() {
  return {
      [] {
        g_recorded->calls.push_back("lock");
        return g_lock_on;
      },
      [](const std::string& url) {
        g_recorded->calls.push_back("open " + url);
        // The support and privacy cases expect one "open" line and nothing after it, so a false
        // answer here must not lead to a further call.
        return false;
      },
      [] { g_recorded->calls.push_back("check-updates"); },
      [](const WebMessage& message) {
        g_recorded->calls.push_back("send " + message.json().at("type").get<std::string>() + " " +
                                    message.json().at("id").get<std::string>());
      },
      [] { return std::string(kConfiguredSite); },
  };
}

TEST(MenuEvents, RoutesEachIdByExactEquality) {
  const std::string site = kConfiguredSite;
  // Ids that differ in case, carry a trailing space or are empty must call nothing. The same goes
  // for "about" and "quit", whose menu items fire app.about and app.quit instead of app.menu.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"lock", {"lock"}},
      {"support", {"open " + site + "/support"}},
      {"privacy", {"open " + site + "/privacy"}},
      {"check-updates", {"check-updates"}},
      {"settings", {"send menu settings"}},
      {"import-chats", {"send menu import-chats"}},
      {"toggle-sidebar", {"send menu toggle-sidebar"}},
      {"mode-kloak", {"send menu mode-kloak"}},
      {"Lock", {}},
      {"SETTINGS", {}},
      {"lock ", {}},
      {"", {}},
      {"about", {}},
      {"quit", {}},
  };
  for (const auto& [id, expected] : cases) {
    // A fresh record for each id, so that calls cannot carry over from the case before.
    Recorded recorded;
    g_recorded = &recorded;
    handle_menu_event(id, recording_sinks());
    EXPECT_EQ(recorded.calls, expected) << '"' << id << '"';
  }
  g_recorded = nullptr;
}

TEST(MenuEvents, LockWhileTheLockIsOffTellsThePage) {
  Recorded recorded;
  g_recorded = &recorded;
  g_lock_on = false;
  handle_menu_event("lock", recording_sinks());
  // Restored before the check, so the later tests find the lock on whatever the outcome.
  g_lock_on = true;
  g_recorded = nullptr;
  // The sink is asked first; its false answer is what makes the page hear "lock-off".
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"lock", "send menu lock-off"}));
}

TEST(MenuEvents, ForwardsEveryIdOfTheNativeEventsTable) {
  for (const WebMessageType& type : web_message_types()) {
    if (type.type != "menu") continue;
    // Reads the allowed values of the first field, so the id has to stay the first field of the
    // "menu" message type.
    for (std::string_view id : type.fields[0].values) {
      const MenuRoute route = route_menu_id(id);
      EXPECT_EQ(route.kind, MenuRouteKind::forward) << id;
      // Turning the routed item back into text must give the same id, which catches two ids mapped
      // to one item.
      EXPECT_EQ(menu_item_id(route.item), id);
    }
  }
}

}  // namespace
}  // namespace orvane
