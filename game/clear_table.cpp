#include "game/clear_table.h"

namespace qv {

// Clearing the table's cards, marks and seat positions is not built yet.
void ClearTable(Client&) {}

}  // namespace qv
