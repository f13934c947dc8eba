#pragma once
// Whether a caller on the session bus is this user's copy of this program: the bus's own record
// of its uid and process (GetConnectionCredentials), and the process's executable holding the
// same bytes as ours, or being another version of the same per-user install. A copy installed
// elsewhere passes; another program, or another version elsewhere, does not. Called and answered on
// the thread whose main context made the call.
#include <gio/gio.h>

#include <functional>
#include <string>

namespace orvane {

// Answers `done` once, with true only for such a caller; any failure to learn it is false.
void check_bus_peer(GDBusConnection* bus, const std::string& sender,
                    std::function<void(bool same_program)> done);

}  // namespace orvane
