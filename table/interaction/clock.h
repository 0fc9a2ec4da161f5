// The turn and bid clock: the animated picture Time_Img with its seconds in
// the label Number. Every place of the table that shows, moves or hides the
// clock does it here.
#pragma once

namespace qv {

class Client;

// Timer1, the one-shot timer the bidding arms: it switches itself off and
// gives the clock its animation (resource 198), then brings the clock and
// its number to the front.
void Timer1_Timer(Client& c);

// The clock at (x, y) and its seconds beside it.
void PlaceClock(Client& c, float x, float y);
// The clock beside seat 1 or 2.
void PlaceClockAtSeat(Client& c, int seat);
// The seconds of g_iCountdown in Number, black, and the clock shown with its
// number on top.
void ShowClock(Client& c);
// The clock and its number hidden.
void HideClock(Client& c);
// The own turn ends: the turn countdown stops, the clock goes away and the
// play, hint and pass buttons with it.
void StopTurnClock(Client& c);

}  // namespace qv
