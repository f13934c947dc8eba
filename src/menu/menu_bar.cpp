/*
 * Turns the menu table into application actions, accelerators and a menu model. build_menu checks
 * the accelerators first, then registers the handlers, binds the keys and sets the menu bar. Items
 * and handlers meet through the action name: detailed_action gives the same string to the menu
 * item and its accelerator, and the entry's action has to match a name in kActions. Handlers
 * receive the application as user data; those that act on a window look up the active one each
 * time and do nothing when there is none.
 */
#include "src/menu/menu_bar.h"

#include <webkit2/webkit2.h>

#include <map>
#include <utility>

#include "src/menu/menu_events.h"

namespace orvane {
namespace {

// "app." is the prefix under which GTK exposes the actions of the application itself.
std::string action_name(const MenuEntry& entry) {
  return "app." + std::string(entry.action);
}

// "app.menu::new-chat" for ours, "app.quit" for a standard item.
std::string detailed_action(const MenuEntry& entry) {
  if (entry.target.empty()) return action_name(entry);
  // The view is copied into a std::string because GLib needs a terminating NUL.
  GVariant* target = g_variant_new_string(std::string(entry.target).c_str());
  gchar* name = g_action_print_detailed_name(action_name(entry).c_str(), target);
  // A new variant starts with a floating reference and printing doesn't take it over; sinking it
  // and then dropping it frees the variant.
  g_variant_unref(g_variant_ref_sink(target));
  std::string detailed(name);
  g_free(name);
  return detailed;
}

// Outside macOS GTK reads <Primary> as Control; folding it here reads the same without asking
// a display.
std::string primary_as_control(std::string_view accel) {
  std::string text(accel);
  constexpr std::string_view kPrimary = "<Primary>";
  // Both spellings are nine characters long and the new one doesn't contain the old, so searching
  // on from the same position ends.
  for (size_t at = text.find(kPrimary); at != std::string::npos; at = text.find(kPrimary, at))
    text.replace(at, kPrimary.size(), "<Control>");
  return text;
}

GtkWindow* active_window(GtkApplication* app) {
  return gtk_application_get_active_window(app);
}

// Searches the widget tree depth first and answers the first web view, or null. The result is
// borrowed from its container.
WebKitWebView* find_web_view(GtkWidget* widget) {
  if (!widget) return nullptr;
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  WebKitWebView* found = nullptr;
  for (GList* child = children; child && !found; child = child->next)
    found = find_web_view(GTK_WIDGET(child->data));
  // The list is the caller's but the widgets in it are not, so only the list is freed.
  g_list_free(children);
  return found;
}

// Application accelerators fire before the focused web view sees the key, so the Edit items
// must do the editing themselves, in whichever field has the focus.
void run_edit_command(GtkApplication* app, const char* webkit_command) {
  GtkWindow* window = active_window(app);
  if (!window) return;
  GtkWidget* focus = gtk_window_get_focus(window);
  if (focus && GTK_IS_EDITABLE(focus)) {
    GtkEditable* editable = GTK_EDITABLE(focus);
    // As a string_view, == compares the text rather than the pointers.
    const std::string_view command = webkit_command;
    if (command == WEBKIT_EDITING_COMMAND_CUT) gtk_editable_cut_clipboard(editable);
    if (command == WEBKIT_EDITING_COMMAND_COPY) gtk_editable_copy_clipboard(editable);
    if (command == WEBKIT_EDITING_COMMAND_PASTE) gtk_editable_paste_clipboard(editable);
    if (command == WEBKIT_EDITING_COMMAND_SELECT_ALL) gtk_editable_select_region(editable, 0, -1);
    // Stops here so that a command meant for a native field never reaches the page. Undo and redo
    // match none of the tests above and leave the field unchanged.
    return;
  }
  // With the focus on some other widget, or on none, the command goes to the first web view in the
  // window.
  WebKitWebView* view = focus && WEBKIT_IS_WEB_VIEW(focus) ? WEBKIT_WEB_VIEW(focus)
                                                           : find_web_view(GTK_WIDGET(window));
  if (view) webkit_web_view_execute_editing_command(view, webkit_command);
}

void on_menu(GSimpleAction*, GVariant* target, gpointer) {
  // The "menu" action is declared with parameter type "s", so the target is a string by the time
  // it gets here. The text belongs to the variant.
  handle_menu_event(g_variant_get_string(target, nullptr));
}

// The installed icon by its name; a copy that is not installed shows the windows' default icon,
// read from the embedded assets (a name the icon theme lacks would draw a missing image).
void on_about(GSimpleAction*, GVariant*, gpointer app) {
  // May be null, in which case the dialog opens without a parent.
  GtkWindow* parent = active_window(GTK_APPLICATION(app));
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), ORVANE_BUNDLE_ID)) {
    gtk_show_about_dialog(parent, "program-name", "Orvane", "version", ORVANE_VERSION, "copyright",
                          ORVANE_MAKER_NOTICE, "logo-icon-name", ORVANE_BUNDLE_ID, nullptr);
    return;
  }
  gtk_show_about_dialog(parent, "program-name", "Orvane", "version", ORVANE_VERSION, "copyright",
                        ORVANE_MAKER_NOTICE, nullptr);
}

// Hide has no Linux counterpart of its own: like Minimize, it iconifies the window.
void on_iconify(GSimpleAction*, GVariant*, gpointer app) {
  if (GtkWindow* window = active_window(GTK_APPLICATION(app))) gtk_window_iconify(window);
}

void on_zoom(GSimpleAction*, GVariant*, gpointer app) {
  GtkWindow* window = active_window(GTK_APPLICATION(app));
  if (!window) return;
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

void on_fullscreen(GSimpleAction*, GVariant*, gpointer app) {
  GtkWindow* window = active_window(GTK_APPLICATION(app));
  if (!window) return;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // GTK 3 has no fullscreen query on GtkWindow, so the state is read from the GDK window. That is
  // null until the widget is realized, which counts as not fullscreen.
  const bool full = surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (full) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

void on_close_window(GSimpleAction*, GVariant*, gpointer app) {
  if (GtkWindow* window = active_window(GTK_APPLICATION(app))) gtk_window_close(window);
}

// The process outlives its window; Quit is the way to end it.
void on_quit(GSimpleAction*, GVariant*, gpointer app) {
  g_application_quit(G_APPLICATION(app));
}

// An action callback has no slot for data of its own, since the user data is the application, so
// the editing command is fixed as a template argument.
template <const char* Command>
void on_edit(GSimpleAction*, GVariant*, gpointer app) {
  run_edit_command(GTK_APPLICATION(app), Command);
}

// Named arrays because a string literal can't be a template argument; these have static storage
// and can.
constexpr char kUndo[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char kRedo[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char kCut[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char kCopy[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char kPaste[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char kSelectAll[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

// Fields are name, handler, parameter type, initial state and state handler. Only "menu" takes a
// parameter; none of the actions keeps state.
const GActionEntry kActions[] = {
    {"menu", on_menu, "s", nullptr, nullptr, {}},
    {"about", on_about, nullptr, nullptr, nullptr, {}},
    {"hide", on_iconify, nullptr, nullptr, nullptr, {}},
    {"quit", on_quit, nullptr, nullptr, nullptr, {}},
    {"close-window", on_close_window, nullptr, nullptr, nullptr, {}},
    {"undo", on_edit<kUndo>, nullptr, nullptr, nullptr, {}},
    {"redo", on_edit<kRedo>, nullptr, nullptr, nullptr, {}},
    {"cut", on_edit<kCut>, nullptr, nullptr, nullptr, {}},
    {"copy", on_edit<kCopy>, nullptr, nullptr, nullptr, {}},
    {"paste", on_edit<kPaste>, nullptr, nullptr, nullptr, {}},
    {"select-all", on_edit<kSelectAll>, nullptr, nullptr, nullptr, {}},
    {"fullscreen", on_fullscreen, nullptr, nullptr, nullptr, {}},
    {"minimize", on_iconify, nullptr, nullptr, nullptr, {}},
    {"zoom", on_zoom, nullptr, nullptr, nullptr, {}},
};

}  // namespace

GMenuModel* menu_bar_model(std::span<const MenuDefinition> menus) {
  GMenu* bar = g_menu_new();
  for (const MenuDefinition& menu : menus) {
    GMenu* submenu = g_menu_new();
    for (const MenuSection& section : menu.sections) {
      GMenu* part = g_menu_new();
      for (const MenuEntry& entry : section.entries) {
        // g_menu_item_new splits the detailed name into the "action" and "target" attributes.
        GMenuItem* item =
            g_menu_item_new(std::string(entry.label).c_str(), detailed_action(entry).c_str());
        if (!entry.accel.empty())
          g_menu_item_set_attribute(item, "accel", "s", std::string(entry.accel).c_str());
        g_menu_append_item(part, item);
        // The menu copies the item's attributes, and it holds its own reference to each section
        // and submenu, so the local references are dropped after each append.
        g_object_unref(item);
      }
      g_menu_append_section(submenu, nullptr, G_MENU_MODEL(part));
      g_object_unref(part);
    }
    g_menu_append_submenu(bar, std::string(menu.title).c_str(), G_MENU_MODEL(submenu));
    g_object_unref(submenu);
  }
  return G_MENU_MODEL(bar);
}

std::optional<std::string> accelerator_fault(std::span<const MenuDefinition> menus) {
  // Maps a parsed key and its modifiers to the label that claimed them first. The labels are views
  // into the table, which outlives this call.
  std::map<std::pair<guint, GdkModifierType>, std::string_view> taken;
  for (const MenuDefinition& menu : menus) {
    for (const MenuSection& section : menu.sections) {
      for (const MenuEntry& entry : section.entries) {
        if (entry.accel.empty()) continue;
        guint key = 0;
        GdkModifierType mods{};
        gtk_accelerator_parse(primary_as_control(entry.accel).c_str(), &key, &mods);
        // A zero key is how the parser reports text it can't read.
        if (key == 0) return "menu item " + std::string(entry.label) + " has no usable key";
        // try_emplace leaves an existing entry alone, so on a clash at->second is still the
        // earlier item's label.
        const auto [at, fresh] = taken.try_emplace({key, mods}, entry.label);
        if (!fresh)
          return "menu items " + std::string(at->second) + " and " + std::string(entry.label) +
                 " share one key";
      }
    }
  }
  return std::nullopt;
}

Status build_menu(GtkApplication* app) {
  const auto menus = menu_bar_table();
  // Checked before the application is touched, so a failure leaves no actions or accelerators
  // behind.
  if (auto fault = accelerator_fault(menus)) return Status::failure(*fault);
  // The last argument becomes the user data of every handler, which is why they can cast it to the
  // application.
  g_action_map_add_action_entries(G_ACTION_MAP(app), kActions, G_N_ELEMENTS(kActions), app);
  for (const MenuDefinition& menu : menus) {
    for (const MenuSection& section : menu.sections) {
      for (const MenuEntry& entry : section.entries) {
        if (entry.accel.empty()) continue;
        const std::string accel(entry.accel);
        // GTK expects a null-terminated list. The text goes in unfolded, because GTK reads
        // <Primary> itself.
        const char* accels[] = {accel.c_str(), nullptr};
        gtk_application_set_accels_for_action(app, detailed_action(entry).c_str(), accels);
      }
    }
  }
  GMenuModel* model = menu_bar_model(menus);
  gtk_application_set_menubar(app, model);
  // The application keeps its own reference to the model, so the caller's is released.
  g_object_unref(model);
  return Status::ok();
}

}  // namespace orvane
