// Hand classification: which readings a selection of cards has.
//
// A reading gives the hand type and, for every card, the rank it counts as,
// including the rank each wild card stands for. Plays of one to four cards
// have at most one reading; straights and pair chains can have several,
// because the wild cards may fill the gaps at different places.
#pragma once

#include <cstdint>
#include <span>

#include "game/cards.h"
#include "game/game_state.h"

namespace qv {

// Fills g_aCandidates and g_iCandidateCount afresh with the readings of the
// first `count` cards, given the type on the table (0 on a free lead). The
// play action puts the ordinary cards first and the wild cards after them.
//
// Result: 0 when no reading is legal; for one to four cards the reading's
// type; for chains the sum of 2^(type - 1) over the chain types found
// (4 straights, 8 pair chains, 12 both). Readings come in this order: on a
// free lead the pair chains, then the straights, each by ascending lowest
// rank; otherwise the single reading or the chains by ascending lowest rank.
//
// A selection that cannot be a play gets no reading: fewer than 1 or more
// than 20 cards, a count beyond the array, or an ordinary card whose rank
// byte lies outside 3..17.
int16_t ClassifyHand(GameState& g, int16_t prevType, int16_t count, std::span<const CardCode> cards);

// Appends the chain readings of a selection's counts: every start rank from
// 4 up to topRank - runLength + 1, each rank taking groupWidth cards, wild
// cards filling exactly the missing ones, no ordinary card left over. True
// when at least one reading was added. When a further reading no longer fits
// the table, it returns false at once and sets `tableOverflowed`.
//
// Guards: a run of more than 20 cards, or one that needs more than four wild
// cards (a reading has four wild rows), reads as nothing; ranks stay within
// the count array whatever topRank says.
bool MatchChain(GameState& g, int16_t type, int16_t count, int16_t groupWidth, int16_t runLength,
                int16_t topRank, const RankCounts& counts);
bool MatchChain(GameState& g, int16_t type, int16_t count, int16_t groupWidth, int16_t runLength,
                int16_t topRank, const RankCounts& counts, bool& tableOverflowed);

}  // namespace qv
