// The table's ways into the play action: the action buttons and the right
// click on the own cards, the table surface and the bomb animation.
#pragma once

#include <cstdint>

namespace qv {

class Client;

void Operation_Click(Client& c, int16_t index);
// Button 2 during the own turn plays (or passes with nothing raised).
void cardImage0_MouseDown(Client& c, int16_t index, int16_t button);
void Pic1_MouseDown(Client& c, int16_t button);
void Pic2_MouseDown(Client& c, int16_t button);
void bombPlayer_MouseDown(Client& c, int16_t button);

}  // namespace qv
