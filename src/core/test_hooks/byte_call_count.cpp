#include "src/core/test_hooks/byte_call_count.h"

namespace orvane {
namespace {

constexpr const char* kActionName = "test-byte-calls";
GSimpleAction* g_action = nullptr;

}  // namespace

void install_byte_call_count_action(GtkApplication* app) {
  if (!app || g_action) return;
  g_action = g_simple_action_new_stateful(kActionName, nullptr, g_variant_new_uint32(0));
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(g_action));
}

void count_byte_call() {
  if (!g_action) return;
  GVariant* state = g_action_get_state(G_ACTION(g_action));
  g_simple_action_set_state(g_action, g_variant_new_uint32(g_variant_get_uint32(state) + 1));
  g_variant_unref(state);
}

}  // namespace orvane
