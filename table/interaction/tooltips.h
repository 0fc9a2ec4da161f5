// What the table shows while the pointer rests on something: the wealth
// multiple behind the wealth badge, the bank button's highlight and the
// player card of a seat (its avatar, name, coin and level labels).
#pragma once

#include <cstdint>

namespace qv {

class Client;

// The wealth badge and its label share one tooltip, set only while the
// table doubles by wealth.
void Imgwealth_MouseMove(Client& c, int16_t button, int16_t shift, float x, float y);
void lbwealth_MouseMove(Client& c, int16_t button, int16_t shift, float x, float y);
// Loads the bank button's highlight picture once per hover.
void Bank_MouseMove(Client& c, int16_t button, int16_t shift, float x, float y);
// Opens the player card of relative seat `index` unless one is open or the
// seat has no nickname. The labels pass their arguments on unchanged.
void Tou_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void Nid_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void Cash_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void Level_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);

}  // namespace qv
