#include "core/leave.h"

namespace qv {

// The leave paths are not built yet: nothing is sent or reset.
void DisconnectTable(Client&) {}
void LeaveTable(Client&) {}
void CloseTableOnExit(Client&) {}

}  // namespace qv
