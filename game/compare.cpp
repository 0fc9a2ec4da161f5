#include "game/compare.h"

#include <algorithm>

#include "game/cards.h"

namespace qv {

namespace {

// A count from the table may exceed the ranks it describes; sort what is there.
int16_t SortableCount(std::span<int16_t> ranks, int16_t count) {
  return static_cast<int16_t>(std::clamp<int>(count, 0, static_cast<int>(ranks.size())));
}

int16_t HighestRank(std::span<int16_t> ranks) { return ranks.empty() ? int16_t{0} : ranks[0]; }

}  // namespace

bool CompareHands(std::span<int16_t> newRanks, int16_t newCount, int16_t newType, std::span<int16_t> tableRanks,
                  int16_t tableCount, int16_t tableType) {
  SortDescending(newRanks, SortableCount(newRanks, newCount));
  SortDescending(tableRanks, SortableCount(tableRanks, tableCount));

  if (newType != tableType) return newType > tableType && newType > HAND_PAIR_CHAIN;
  if (newCount != tableCount) return newType == HAND_BOMB;

  switch (newType) {
    case HAND_SINGLE:
    case HAND_PAIR:
    case HAND_STRAIGHT:
    case HAND_PAIR_CHAIN:
    case HAND_TRIPLE:
      return RankBeats(HighestRank(newRanks), HighestRank(tableRanks));
    case HAND_BOMB:
      return true;
    default:
      return false;
  }
}

}  // namespace qv
