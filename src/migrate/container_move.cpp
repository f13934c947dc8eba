#include "src/migrate/container_move.h"

namespace orvane {
// Nothing moves yet: the move lands with its own unit.
void move_out_of_sandbox_container() {}
}  // namespace orvane
