/*
 * Keeps each count as the state of a GAction, so there is no separate counter variable to hold in
 * step. Until install_byte_call_count_action has run, both pointers are null and counting does
 * nothing.
 */
#include "src/core/test_hooks/byte_call_count.h"

#include <cstdlib>

namespace orvane {
namespace {

GSimpleAction* g_all_calls = nullptr;
GSimpleAction* g_socket_calls = nullptr;

GSimpleAction* add_counter(GtkApplication* app, const char* name) {
  GSimpleAction* action = g_simple_action_new_stateful(name, nullptr, g_variant_new_uint32(0));
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
  return action;
}

void count(GSimpleAction* action) {
  if (!action) return;
  GVariant* state = g_action_get_state(G_ACTION(action));
  g_simple_action_set_state(action, g_variant_new_uint32(g_variant_get_uint32(state) + 1));
  g_variant_unref(state);
}

}  // namespace

void install_byte_call_count_action(GtkApplication* app) {
  if (!app || g_all_calls) return;
  g_all_calls = add_counter(app, "test-byte-calls");
  g_socket_calls = add_counter(app, "test-socket-byte-calls");
}

void count_byte_call() {
  count(g_all_calls);
}

// Leaves the total alone: a socket call needs count_byte_call as well.
void count_socket_byte_call() {
  count(g_socket_calls);
}

bool byte_socket_withheld() {
  // Read once, at the first call; later changes to the environment have no effect.
  static const bool withheld = std::getenv("ORVANE_TEST_NO_BYTE_SOCKET") != nullptr;
  return withheld;
}

}  // namespace orvane
