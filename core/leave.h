// Leaving the table and disconnecting from it.
#pragma once

namespace qv {

class Client;

void DisconnectTable(Client& c);
void LeaveTable(Client& c);
void CloseTableOnExit(Client& c);

}  // namespace qv
