// Clearing the table between hands and on leaving: every card picture,
// button, animation, speech picture and pop-up a hand may have left is
// hidden, the elements a hand moves get their starting geometry back, the
// play's working values go back to their starting values and each seat
// record gets the places its cards are laid out at. The hand itself (cards,
// counts, the play on the table) and g_bTableCleared are left alone.
#pragma once

namespace qv {

class Client;

// Running it twice leaves the table as running it once.
void ClearTable(Client& c);

}  // namespace qv
