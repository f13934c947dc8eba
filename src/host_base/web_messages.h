#pragma once
// Native-to-page messages: one "orvane-mac" DOM event on window "main", whose detail is the
// message object, and the one other script evaluated there, the reload that locks the vault.
// Best effort: dropped until the shell registers its delivery at setup, while window "main"
// does not exist, or while its page is loading. Any thread; no lock is held.
#include "src/host_base/web_message_types.h"

#include <string>

namespace orvane {

// The evaluated script: compact JSON with every object's keys in ascending byte order.
std::string web_message_script(const Json& message);

void send_to_web(const WebMessage& message);

// Reloads window "main"'s page ("location.reload()").
void reload_web_page();

// How a script reaches window "main". The shell registers its delivery once at setup (tests may
// register their own, or none to drop again). Called on any thread; it must return at once and
// evaluate on the main thread.
using PageScriptDelivery = void (*)(std::string script);
void set_page_script_delivery(PageScriptDelivery deliver);

}  // namespace orvane
