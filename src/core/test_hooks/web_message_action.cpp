/*
 * Registers an application action that takes a string and, when activated, parses it as JSON,
 * converts it to a WebMessage and passes it on.
 */
#include "src/core/test_hooks/web_message_action.h"

#include "src/host_base/web_messages.h"

namespace orvane {
namespace {

constexpr const char* kActionName = "test-send-to-web";

void on_activate(GSimpleAction*, GVariant* parameter, gpointer) {
  // With exceptions off, malformed text gives a discarded value instead of throwing through GLib's
  // C signal code.
  const Json json = Json::parse(g_variant_get_string(parameter, nullptr), nullptr, false);
  const std::optional<WebMessage> message = WebMessage::from_json(json);
  if (!message) {
    g_warning("test-send-to-web: not a message of the native-events table");
    return;
  }
  send_to_web(*message);
}

}  // namespace

void install_web_message_test_action(GtkApplication* app) {
  if (!app || g_action_map_lookup_action(G_ACTION_MAP(app), kActionName)) return;
  GSimpleAction* action = g_simple_action_new(kActionName, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(on_activate), nullptr);
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
  // The action map holds its own reference.
  g_object_unref(action);
}

}  // namespace orvane
