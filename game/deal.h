// Dealing a hand (message 1): the lobby hears of it, the deal sound plays,
// the hand's wild card, the own cards and the two bottom cards are taken,
// the other seats get their counts, and six animation steps turn the own
// cards up, three at a time, in a row centred on the own seat's anchor.
//
// The animation lets window events run, so the player may leave the table
// in the middle of a deal: after every step the deal checks g_bLeaving and,
// when it is set, hides the fans and stops.
#pragma once

#include "core/frame.h"

namespace qv {

class Client;

// A deal whose counts do not fit (more than 27 own cards, more than four
// extra codes) raises a run-time error before anything is dealt. The own
// cards join seat 0's hand after the cards it already holds.
void DealCards(Client& c, const Frame& frame);

}  // namespace qv
