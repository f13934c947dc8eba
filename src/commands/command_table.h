#pragma once
// The 31 application commands: exact names, where each runs and how its arguments are read
// before its body is called. Also the permitted set the page may call at all (the 31 plus the
// four event commands). Pure data and lookups; any thread.
#include "src/host_base/command_args.h"

#include <span>
#include <string_view>

namespace orvane {

enum class CommandRun { sync, async };

struct CommandEntry {
  std::string_view name;
  CommandRun run;
  // Extracts the arguments in table order and, when all are good, runs the body.
  CommandResult (*invoke)(const CommandArgs& args);
};

std::span<const CommandEntry> command_table();

// Exact byte comparison: case-sensitive, nothing trimmed. Null when not in `table`.
const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name);

// The event facility's four commands; granted, but the page never needs them.
std::span<const std::string_view> event_command_names();
bool is_event_command(std::string_view name);
// The 31 application commands and the four event commands.
bool is_permitted_command(std::string_view name);

}  // namespace orvane
