// Settlement (message 9): the other hands laid open, a score sheet per seat
// in the score window, coins, scores, wins and losses booked, the running
// totals and the hero window's rows, the level labels, the countdown to the
// next hand, and the hand saved to the history file. Nothing in it waits.
#pragma once

#include <cstdint>
#include <string>

#include "game/messages.h"

namespace qv {

class Client;

void ShowSettlement(Client& c, const SettlementMessage& m);
// The settlement the chest round held back: its frame, kept whole, decoded
// as it is shown.
void ShowPendingSettlement(Client& c);

// An amount as the sheets write it: a whole number in plain decimal, any
// other at most 15 significant digits without trailing zeros.
std::u16string AmountText(double v);

// "第一级" to "第四十级"; empty outside 1..40.
std::u16string LevelName(int level);

}  // namespace qv
