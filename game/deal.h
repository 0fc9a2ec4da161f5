// Dealing a hand (message 1): the lobby hears of it, the deal sound plays,
// the hand's wild card, the own cards and the two bottom cards are taken,
// the other seats get their counts, and six animation steps turn the own
// cards up, three at a time, in a row centred on the own seat's anchor.
//
// The animation lets window events run, so the player may leave the table
// in the middle of a deal: after every step the deal checks g_bLeaving and,
// when it is set, hides the fans and stops.
#pragma once

#include "game/messages.h"

namespace qv {

class Client;

// Deals the decoded message 1 (the dispatcher refuses one whose counts do
// not fit the message). The own cards join seat 0's hand after the cards it
// already holds; a hand with no room for them raises a run-time error
// before anything is dealt.
void DealCards(Client& c, const DealMessage& deal);

}  // namespace qv
