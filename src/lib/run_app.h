#pragma once
// Process entry of the native host. Main thread only; runs the GTK main loop.
namespace orvane {
int run_app(int argc, char** argv);
}
