#include "native/core/parent_window.h"

namespace orvane {
namespace {
ParentWindowLookup g_lookup = nullptr;  // main thread only
}  // namespace

void set_parent_window_lookup(ParentWindowLookup lookup) {
  g_lookup = lookup;
}

GtkWindow* parent_window() {
  return g_lookup ? g_lookup() : nullptr;
}

}  // namespace orvane
