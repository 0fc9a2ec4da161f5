// The turn and bid clock: the animated picture Time_Img with its seconds in
// the label Number.
#pragma once

namespace qv {

class Client;

// Timer1, the one-shot timer the bidding arms: it switches itself off and
// gives the clock its animation (resource 198), then brings the clock and
// its number to the front.
void Timer1_Timer(Client& c);

}  // namespace qv
