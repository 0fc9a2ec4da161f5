// Laying out the table's seat and play areas by the screen scale.
#pragma once

namespace qv {

class Client;

void LayoutSeatArea(Client& c);
void LayoutPlayArea(Client& c);

}  // namespace qv
