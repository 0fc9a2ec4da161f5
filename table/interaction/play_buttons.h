// The player's hand and the action buttons: raising and lowering own cards
// with the mouse, the hover lift between turns, the right click that plays,
// the table surface's pointer handler that puts highlights back, and the six
// action buttons above the hand (play, hint, pass, sort, previous plays,
// restore).
//
// An own card counts as raised while its Top lies above g_iCardTop - 5;
// raising puts it at g_iCardTop - Height / 5. The hover lift puts the card
// under the pointer at g_iHoverBaseTop - 5, which does not count as raised.
// Mouse X and Y arrive in twips from the control's top left corner.
//
// Everything runs on the table window's thread from its events. The play
// action may let window events run while it shows a bomb.
#pragma once

#include <cstdint>

namespace qv {

class Client;

// ---- Selection (table/interaction/selection.cpp) ----------------------------

// Left button: raises or lowers an own card (any time, no limit); right
// button while logged in: plays the raised cards during the own turn.
void cardImage0_MouseDown(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
// The hover lift of the card under the pointer.
void cardImage0_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
// Closes the pop-ups; while logged in resets the idle count and, for the
// right button, plays.
void Pic1_MouseDown(Client& c, int16_t button, int16_t shift, float x, float y);
// Nothing while logged out; the right button plays; closes the score, the
// rounds and the chat windows.
void Pic2_MouseDown(Client& c, int16_t button, int16_t shift, float x, float y);
// A click on the bomb animation is a click on the table.
void bombPlayer_MouseDown(Client& c, int16_t button, int16_t shift, float x, float y);
// Puts every highlighted button back, hides the text box and the player card,
// drops the lifted card and closes the plug-in's overlay.
void Pic1_MouseMove(Client& c, int16_t button, int16_t shift, float x, float y);
// The same for the bank and chat buttons and the lifted card only.
void imgLocation_MouseMove(Client& c, int16_t button, int16_t shift, float x, float y);

// Lowers every own card whose image lies above g_iCardTop (hover-lifted
// ones too); the raised count is left alone.
void LowerRaisedCards(Client& c);

// ---- Action buttons (table/interaction/action_buttons.cpp) ------------------

void Operation_Click(Client& c, int16_t index);
// Loads the button's highlight picture once per hover.
void Operation_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
// Puts the button's normal picture back.
void LoadOperationNormalPicture(Client& c, int16_t index);

}  // namespace qv
