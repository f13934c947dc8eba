#pragma once
// The setup hook: run once on the main thread at the first activation. It publishes the
// process handles, settles the data folder, opens window "main" and starts the background
// work. An error ends the process ("Failed to setup app: {}").
#include <gtk/gtk.h>

#include <string>

#include "src/base/status.h"

namespace orvane {

Status setup_app(GtkApplication* app);

// The application data folder: the user's data folder joined with the bundle identifier.
std::string application_data_folder();

}  // namespace orvane
