#include "game/classify.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int16_t kChainTopRank = RANK_A;
constexpr int16_t kChainLowRank = RANK_4;

// The rank byte of card k, for the rank rows of a reading.
int16_t RankAt(std::span<const CardCode> cards, int k) { return CardRankOf(cards[k]); }

void WriteRankRows(PlayReading& reading, std::span<const CardCode> cards, int count) {
  for (int k = 0; k < count; ++k) reading[kFirstRankRow + k] = RankAt(cards, k);
}

// The first rank of 3..2 whose slot holds exactly n ordinary cards.
bool HasOrdinaryGroup(const RankCounts& counts, int16_t n) {
  for (int r = RANK_3; r <= RANK_2; ++r) {
    if (counts[r] == n) return true;
  }
  return false;
}

}  // namespace

bool MatchChain(GameState& g, int16_t type, int16_t count, int16_t groupWidth, int16_t runLength,
                int16_t topRank, const RankCounts& counts) {
  bool overflowed = false;
  return MatchChain(g, type, count, groupWidth, runLength, topRank, counts, overflowed);
}

bool MatchChain(GameState& g, int16_t type, [[maybe_unused]] int16_t count, int16_t groupWidth,
                int16_t runLength, int16_t topRank, const RankCounts& counts, bool& tableOverflowed) {
  if (groupWidth < 1 || runLength < 1 || runLength * groupWidth > kMaxPlayCards) return false;
  const int lastRank = std::min<int>(topRank, kHighestRank);

  bool added = false;
  // Where a reading that no longer fits the table is laid out.
  PlayReading spill{};
  for (int start = kChainLowRank; start <= lastRank - runLength + 1; ++start) {
    PlayReading& reading =
        g.g_iCandidateCount < kMaxReadings ? g.g_aCandidates[g.g_iCandidateCount] : spill;
    // A start that failed may have left rows here; a reading holds its own only.
    reading.fill(0);
    RankCounts work = counts;
    int p = 0;  // next rank row: kFirstRankRow + p
    int w = 0;  // next wild row: 1 + w
    bool ok = true;
    for (int k = 0; k < runLength && ok; ++k) {
      const int r = start + k;
      work[r] = static_cast<int16_t>(work[r] - groupWidth);
      if (work[r] > 0) {
        ok = false;  // more ordinary cards of rank r than the group takes
        break;
      }
      if (work[r] < 0) {
        const int missing = -work[r];
        work[0] = static_cast<int16_t>(work[0] + work[r]);
        if (work[0] < 0 || w + missing > kMaxWildRows) {
          ok = false;  // not enough wild cards, or more than a reading can record
          break;
        }
        for (int m = 0; m < missing; ++m) reading[1 + w + m] = static_cast<int16_t>(r);
        w += missing;
        work[r] = 0;
      }
      for (int q = 0; q < groupWidth; ++q) reading[kFirstRankRow + p + q] = static_cast<int16_t>(r);
      p += groupWidth;
    }
    if (!ok) continue;
    // Every ordinary card of the selection must belong to the run.
    for (int r = kLowestRank; r <= kHighestRank; ++r) {
      if (work[r] > 0) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;

    reading[0] = type;
    if (g.g_iCandidateCount >= kMaxReadings) {
      tableOverflowed = true;
      return false;
    }
    ++g.g_iCandidateCount;
    added = true;
  }
  return added;
}

int16_t ClassifyHand(GameState& g, int16_t prevType, int16_t count, std::span<const CardCode> cards) {
  for (PlayReading& reading : g.g_aCandidates) reading.fill(0);
  g.g_iCandidateCount = 0;
  if (count < 1 || count > kMaxPlayCards || count > static_cast<int>(cards.size())) return 0;

  RankCounts counts{};
  if (!CountRanks(cards.first(count), counts)) return 0;

  PlayReading& first = g.g_aCandidates[0];
  switch (count) {
    case 1:
      if (prevType == HAND_NONE || prevType == HAND_SINGLE) {
        first[0] = HAND_SINGLE;
        if (IsWildCard(cards[0])) first[1] = RankAt(cards, 0);
        first[kFirstRankRow] = RankAt(cards, 0);
        g.g_iCandidateCount = 1;
        return HAND_SINGLE;
      }
      break;
    case 2:
      if (counts[RANK_SMALL_JOKER] + counts[RANK_BIG_JOKER] == 2) {
        first[0] = HAND_BOMB;
        WriteRankRows(first, cards, 2);
        g.g_iCandidateCount = 1;
        return HAND_BOMB;
      }
      if (RankAt(cards, 0) == RankAt(cards, 1)) {
        const int16_t type =
            (RankAt(cards, 0) == RANK_4 && prevType == HAND_TRIPLE) ? HAND_PAIR_OF_FOURS : HAND_PAIR;
        first[0] = type;
        if (IsWildCard(cards[0])) {
          first[1] = RankAt(cards, 0);
          first[2] = RankAt(cards, 1);
        }
        WriteRankRows(first, cards, 2);
        g.g_iCandidateCount = 1;
        return type;
      }
      break;
    case 3:
      if (HasOrdinaryGroup(counts, 3)) {
        const int16_t type = (RankAt(cards, 0) == RANK_4 && prevType == HAND_BOMB)
                                 ? HAND_TRIPLE_OF_FOURS
                                 : HAND_TRIPLE;
        first[0] = type;
        WriteRankRows(first, cards, 3);
        g.g_iCandidateCount = 1;
        return type;
      }
      break;
    case 4:
      if (HasOrdinaryGroup(counts, 4)) {
        first[0] = HAND_BOMB;
        WriteRankRows(first, cards, 4);
        g.g_iCandidateCount = 1;
        return HAND_BOMB;
      }
      break;
    default:
      break;
  }

  // Everything else is tried as a chain.
  const bool pairChainCount = count % 2 == 0 && count >= 6;
  bool overflowed = false;
  int16_t result = 0;
  if (prevType == HAND_STRAIGHT) {
    if (count >= 3 && count <= 12 &&
        MatchChain(g, HAND_STRAIGHT, count, 1, count, kChainTopRank, counts, overflowed)) {
      result = static_cast<int16_t>(result + PowerOfTwo(HAND_STRAIGHT - 1));
    }
  } else if (prevType == HAND_PAIR_CHAIN) {
    if (pairChainCount &&
        MatchChain(g, HAND_PAIR_CHAIN, count, 2, static_cast<int16_t>(count / 2), kChainTopRank, counts,
                   overflowed)) {
      result = static_cast<int16_t>(result + PowerOfTwo(HAND_PAIR_CHAIN - 1));
    }
  } else if (prevType == HAND_NONE) {
    if (pairChainCount) {
      if (overflowed) return 0;
      if (MatchChain(g, HAND_PAIR_CHAIN, count, 2, static_cast<int16_t>(count / 2), kChainTopRank, counts,
                     overflowed)) {
        result = static_cast<int16_t>(result + PowerOfTwo(HAND_PAIR_CHAIN - 1));
      }
    }
    if (count >= 3 && count <= 11) {
      // A pair chain test that filled the table refuses the selection.
      if (overflowed) return 0;
      if (MatchChain(g, HAND_STRAIGHT, count, 1, count, kChainTopRank, counts, overflowed)) {
        result = static_cast<int16_t>(result + PowerOfTwo(HAND_STRAIGHT - 1));
      }
    }
  }
  return result;
}

}  // namespace qv
