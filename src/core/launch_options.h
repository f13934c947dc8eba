#pragma once
// What the command line asked of this process. Filled by run_app before the event loop runs;
// read on the main thread afterwards.
namespace orvane {

struct LaunchOptions {
  bool automation = false;  // test builds only: a WebDriver session drives the main view
};

LaunchOptions& launch_options();

}  // namespace orvane
