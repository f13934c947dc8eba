#pragma once
// The application's icon for its own windows and the About dialog, read from the embedded web
// client's "logo.png", so that a copy that is not installed (the build tree under `make run`)
// has one too. Main thread; the image is read on a worker.
namespace orvane {

// Starts reading the icon; once read it becomes the default icon of every window.
void load_default_window_icon();

}  // namespace orvane
