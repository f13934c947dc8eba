#include "src/commands/command_table.h"

namespace orvane {

// Kept apart from the table so the dispatcher builds and tests without the bodies.
const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  for (const CommandEntry& entry : table) {
    // string_view equality compares the length first, then the bytes.
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace orvane
