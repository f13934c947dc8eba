#pragma once
// One-time move of old web data and settings out of the sandbox container. Main thread.
namespace orvane {
void move_out_of_sandbox_container();
}
