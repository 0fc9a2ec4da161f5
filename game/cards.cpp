#include "game/cards.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/game_state.h"
#include "platform/loop/errors.h"

namespace qv {

bool CountRanks(std::span<const CardCode> cards, RankCounts& counts) {
  counts.fill(0);
  bool all = true;
  for (CardCode code : cards) {
    if (!IsCountedRank(CardRankOf(code))) {
      all = false;
    } else if (IsWildCard(code)) {
      ++counts[0];
    } else {
      ++counts[CardRankOf(code)];
    }
  }
  return all;
}

uint8_t Log2Floor(int32_t v) {
  uint8_t count = 0;
  while (v > 1) {
    v /= 2;
    ++count;
  }
  return count;
}

int16_t PowerOfTwo(int16_t n) {
  int32_t p = 1;
  for (int16_t i = 0; i < n; ++i) {
    p *= 2;
    if (p > INT16_MAX) Raise(kErrOverflow, "PowerOfTwo: 2^" + std::to_string(n) + " exceeds 16 bits");
  }
  return static_cast<int16_t>(p);
}

void SortDescending(std::span<int16_t> values, int16_t n) {
  if (n > static_cast<int>(values.size())) {
    Raise(kErrSubscript, "SortDescending: " + std::to_string(n) + " elements in an array of " +
                             std::to_string(values.size()));
  }
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (values[i] < values[j]) std::swap(values[i], values[j]);
    }
  }
}

bool IsSlotInOwnHand(const GameState& g, int16_t slot) {
  const SeatRecord& own = g.custom[REL_SEAT_SELF];
  // A count beyond the record's entries never reads past them.
  const int held = std::min<int>(own.cardCount, kSeatCardCapacity);
  for (int i = 0; i < held; ++i) {
    if (own.cards[i].slot == slot) return true;
  }
  return false;
}

int16_t CardPicCode(CardCode code) {
  return static_cast<int16_t>(Log2Floor(CardSuit(code)) * 16 + CardRankOf(code));
}

int16_t RelSeatOfFlag(int32_t flag, int32_t ownFlag) {
  // Flags beyond one bit would make the difference negative; the result
  // stays a seat index whatever the server sent.
  const int diff = Log2Floor(flag) + 3 - Log2Floor(ownFlag);
  return static_cast<int16_t>(((diff % 3) + 3) % 3);
}

int16_t RankOrder(int16_t rank) {
  if (rank >= RANK_4 && rank <= RANK_2) return static_cast<int16_t>(rank - RANK_4);
  if (rank == RANK_3) return 12;
  if (IsJokerRank(rank)) return static_cast<int16_t>(rank - 3);
  return -1;
}

bool RankBeats(int16_t a, int16_t b) {
  if (a != RANK_3 && b != RANK_3) return a > b;
  return (a == RANK_3 && b != RANK_3 && b < RANK_SMALL_JOKER) || (b == RANK_3 && a >= RANK_SMALL_JOKER);
}

}  // namespace qv
