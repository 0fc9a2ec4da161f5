// The hint search: plays of the own hand that can be laid on the table.
//
// The hint button raises these plays one per press. The search looks at the
// ordinary cards of the own hand; wild cards are offered only as a group of
// their own rank when the hand holds exactly as many as the group takes. The
// candidates are not checked against the classification or the comparison:
// the play action judges a raised hint when it is played, and refuses a few
// of them (three wild cards offered as a triple, four wild cards offered as
// a bomb, the joker pair offered against two or three 4s).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/cards.h"
#include "game/game_state.h"

namespace qv {

// Fills g_aHints and g_iHintCount for the play on the table (type, count,
// ranks), in this order: the plays of the table's kind by ascending lowest
// rank; the 3s (against a single, pair or triple); every triple (against a
// single, pair or chain); every four of a kind (against anything below a
// bomb); the joker pair; two 4s against a triple or three 4s against a bomb.
// The searches stop adding at 21 candidates.
//
// Ranks of the table play outside 0..17, a count beyond the rank array and
// hand entries beyond the seat record are ignored.
void FindPromptPlays(GameState& g, int16_t lastType, int16_t lastCount, std::span<const int16_t> lastRanks);

// Appends every run of `runLength` consecutive ranks from minRank up to
// maxRank in which the own hand holds groupWidth ordinary cards of each rank.
// For groups of one rank, a hand holding exactly groupWidth wild cards offers
// them at the wild rank. Nothing when the own hand holds fewer than `count`
// cards. `counts` is the own hand's RankCounts.
void SearchPromptRuns(GameState& g, int16_t type, int16_t count, int16_t groupWidth, int16_t runLength,
                      int16_t minRank, int16_t maxRank, const RankCounts& counts);

// Hand positions of the own seat (card entries 0 .. cardCount - 1).
using HandMarks = std::array<bool, kSeatCardCapacity>;

// Marks the own cards a hint raises: for each rank of the candidate, the
// first own card of that rank not yet marked; when none is left, the card at
// the next fallback position from the left end of the hand (0, 1, ...),
// marked or not.
void PickHintCards(const GameState& g, const HintCandidate& hint, HandMarks& raise);

// What a press of the hint button asks of the table.
enum class HintPress : int16_t {
  kNothing,  // a free lead: the button does nothing
  kPass,     // no candidate: the turn is passed
  kRaise,    // lower every raised own card, then raise the marked ones
};

// The state part of a hint-button press: searches once per turn
// (g_bHintSearched), marks the cards of candidate g_iHintIndex and moves the
// index on, back to 0 after the last candidate. The table layer lowers the
// raised card images and lifts those marked in `raise`; the pass frame is the
// play action's.
HintPress PressHint(GameState& g, HandMarks& raise);

}  // namespace qv
