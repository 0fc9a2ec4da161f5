// Clearing the table between hands.
#pragma once

namespace qv {

class Client;

void ClearTable(Client& c);

}  // namespace qv
