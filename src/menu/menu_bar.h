#pragma once
// The GTK side of the menu bar: the GMenu of menu_table.h, the application actions it fires and
// their accelerators. build_menu runs once in the application's "startup"; the actions run on
// the main thread.
#include <gtk/gtk.h>

#include <optional>
#include <span>
#include <string>

#include "src/base/status.h"
#include "src/menu/menu_table.h"

namespace orvane {

// The menu bar as a model: one submenu per menu, one section per run between separators. Each
// item carries "action" ("app." + its action), "target" for ours and "accel". Caller owns it.
GMenuModel* menu_bar_model(std::span<const MenuDefinition> menus);

// The first fault of the accelerators: one GTK cannot read, or two items on the same key and
// modifiers (after GTK's own reading, so "<Primary><Control>s" meets "<Primary>s").
std::optional<std::string> accelerator_fault(std::span<const MenuDefinition> menus);

// Checks the accelerators, adds the actions ("menu" with a string target, and the standard
// ones), sets the accelerators and the menu bar. Main thread, in "startup".
Status build_menu(GtkApplication* app);

}  // namespace orvane
