#include "game/hint.h"

#include <algorithm>
#include <initializer_list>

namespace qv {

namespace {

// The group width of a table type: how many cards of each rank it holds.
int16_t GroupWidthOf(int16_t type) {
  switch (type) {
    case HAND_SINGLE:
    case HAND_STRAIGHT:
      return 1;
    case HAND_PAIR:
    case HAND_PAIR_CHAIN:
      return 2;
    case HAND_TRIPLE:
      return 3;
    case HAND_BOMB:
      return 4;
    default:
      return 0;
  }
}

// The number of cards a candidate of this type holds.
int16_t CandidateCardCount(int16_t type, int16_t count, int16_t groupWidth, int16_t runLength) {
  switch (type) {
    case HAND_SINGLE:
      return 1;
    case HAND_PAIR:
      return 2;
    case HAND_STRAIGHT:
    case HAND_PAIR_CHAIN:
      return count;
    case HAND_TRIPLE:
      return 3;
    case HAND_BOMB:
      return 4;
    default:
      return static_cast<int16_t>(groupWidth * runLength);
  }
}

// Appends a candidate of the given ranks; a full table takes nothing more.
void AppendHint(GameState& g, int16_t type, std::initializer_list<int16_t> ranks) {
  if (g.g_iHintCount >= kMaxHints) return;
  HintCandidate& hint = g.g_aHints[g.g_iHintCount];
  hint[0] = type;
  hint[1] = static_cast<int16_t>(ranks.size());
  int k = 0;
  for (int16_t r : ranks) hint[kFirstRankRow + k++] = r;
  ++g.g_iHintCount;
}

void AppendGroupHint(GameState& g, int16_t type, int16_t rank, int16_t n) {
  if (g.g_iHintCount >= kMaxHints) return;
  HintCandidate& hint = g.g_aHints[g.g_iHintCount];
  hint[0] = type;
  hint[1] = n;
  for (int k = 0; k < n; ++k) hint[kFirstRankRow + k] = rank;
  ++g.g_iHintCount;
}

// The searches stop adding once this many candidates are in the table.
constexpr int16_t kSearchLimit = 21;

}  // namespace

void SearchPromptRuns(GameState& g, int16_t type, int16_t count, int16_t groupWidth, int16_t runLength,
                      int16_t minRank, int16_t maxRank, const RankCounts& counts) {
  if (g.custom[REL_SEAT_SELF].cardCount < count) return;
  if (groupWidth < 1 || runLength < 1 || groupWidth * runLength > kMaxPlayCards) return;

  const int16_t wildRank = CardRankOf(g.g_iWildCard);
  const int first = std::max<int>(minRank, kLowestRank);
  const int last = std::min<int>(maxRank, kHighestRank) - runLength + 1;
  HintCandidate spill{};
  for (int start = first; start <= last; ++start) {
    HintCandidate& hint = g.g_iHintCount < kMaxHints ? g.g_aHints[g.g_iHintCount] : spill;
    RankCounts work = counts;
    int p = 0;
    bool ok = true;
    for (int k = 0; k < runLength; ++k) {
      const int r = start + k;
      if (runLength == 1 && work[0] == groupWidth && r == wildRank) {
        // Exactly a group of wild cards: offered at their own rank.
        work[r] = work[0];
        work[0] = 0;
      }
      if (runLength == 1 && work[r] == 0) {
        ok = false;
        break;
      }
      work[r] = static_cast<int16_t>(work[r] - groupWidth);
      if (work[r] < 0) {
        ok = false;
        break;
      }
      for (int q = 0; q < groupWidth; ++q) hint[kFirstRankRow + p + q] = static_cast<int16_t>(r);
      p += groupWidth;
    }
    if (!ok) continue;
    hint[0] = type;
    hint[1] = CandidateCardCount(type, count, groupWidth, runLength);
    if (g.g_iHintCount >= kSearchLimit) return;
    ++g.g_iHintCount;
  }
}

void FindPromptPlays(GameState& g, int16_t lastType, int16_t lastCount, std::span<const int16_t> lastRanks) {
  g.g_iHintCount = 0;
  const int16_t groupWidth = GroupWidthOf(lastType);

  // The table play, each card at the rank it stood for.
  RankCounts tally{};
  const int tableCards = std::clamp<int>(lastCount, 0, static_cast<int>(lastRanks.size()));
  for (int i = 0; i < tableCards; ++i) {
    const int16_t r = lastRanks[i];
    if (r >= 0 && r <= kHighestRank) ++tally[r];
  }
  const int16_t tableTop = lastRanks.empty() ? int16_t{0} : lastRanks[0];

  // The search starts above the key rank: the lowest rank of the table's
  // groups. Only the jokers beat a 3; anything of a bomb's kind beats a bomb.
  int16_t minRank = kHighestRank + 1;
  if (groupWidth > 0) {
    for (int16_t r = kLowestRank; r <= kHighestRank; ++r) {
      if (tally[r] == groupWidth) {
        minRank = static_cast<int16_t>(r == RANK_3 ? RANK_SMALL_JOKER : r + 1);
        break;
      }
    }
  }
  if (lastType == HAND_BOMB) minRank = RANK_3;

  // The own hand.
  const SeatRecord& own = g.custom[REL_SEAT_SELF];
  const int held = std::clamp<int>(own.cardCount, 0, kSeatCardCapacity);
  std::array<CardCode, kSeatCardCapacity> hand{};
  for (int i = 0; i < held; ++i) hand[i] = own.cards[i].code;
  RankCounts counts{};
  CountRanks(std::span<const CardCode>(hand).first(held), counts);

  // Plays of the table's kind.
  switch (lastType) {
    case HAND_SINGLE:
      SearchPromptRuns(g, lastType, lastCount, 1, 1, minRank, RANK_BIG_JOKER, counts);
      break;
    case HAND_PAIR:
      SearchPromptRuns(g, lastType, lastCount, 2, 1, minRank, RANK_2, counts);
      break;
    case HAND_STRAIGHT:
      SearchPromptRuns(g, lastType, lastCount, 1, lastCount, minRank, RANK_A, counts);
      break;
    case HAND_PAIR_CHAIN:
      SearchPromptRuns(g, lastType, lastCount, 2, static_cast<int16_t>(lastCount / 2), minRank, RANK_A, counts);
      break;
    case HAND_TRIPLE:
      SearchPromptRuns(g, lastType, lastCount, 3, 1, minRank, RANK_2, counts);
      break;
    case HAND_BOMB: {
      // One group for a four of a kind and for the two jokers alike.
      const int16_t runs = static_cast<int16_t>(std::max(1, lastCount / 4));
      SearchPromptRuns(g, lastType, lastCount, 4, runs, minRank, RANK_2, counts);
      break;
    }
    default:
      break;
  }

  // The 3s, which beat everything but the jokers.
  if ((lastType == HAND_SINGLE || lastType == HAND_PAIR || lastType == HAND_TRIPLE) &&
      counts[RANK_3] >= groupWidth && minRank <= RANK_SMALL_JOKER && tableTop != RANK_3) {
    AppendGroupHint(g, lastType, RANK_3, groupWidth);
  }
  if (lastType < HAND_TRIPLE) SearchPromptRuns(g, HAND_TRIPLE, 3, 3, 1, RANK_3, RANK_2, counts);
  if (lastType < HAND_BOMB) SearchPromptRuns(g, HAND_BOMB, 4, 4, 1, RANK_3, RANK_2, counts);
  if (counts[RANK_SMALL_JOKER] + counts[RANK_BIG_JOKER] == 2) {
    AppendHint(g, HAND_BOMB, {RANK_SMALL_JOKER, RANK_BIG_JOKER});
  }
  if (lastType == HAND_TRIPLE && counts[RANK_4] >= 2) {
    AppendHint(g, HAND_PAIR_OF_FOURS, {RANK_4, RANK_4});
  } else if (lastType == HAND_BOMB && counts[RANK_4] >= 3) {
    AppendHint(g, HAND_TRIPLE_OF_FOURS, {RANK_4, RANK_4, RANK_4});
  }
}

void PickHintCards(const GameState& g, const HintCandidate& hint, HandMarks& raise) {
  const SeatRecord& own = g.custom[REL_SEAT_SELF];
  const int held = std::clamp<int>(own.cardCount, 0, kSeatCardCapacity);
  const int n = std::clamp<int>(hint[1], 0, kMaxPlayCards);
  // The fallback position: the wild cards of a candidate are listed under
  // the ranks they stand for and sit at the left end of the hand.
  int w = 0;
  for (int k = 0; k < n; ++k) {
    const int16_t rank = hint[kFirstRankRow + k];
    int pick = -1;
    for (int i = 0; i < held && pick < 0; ++i) {
      if (!raise[i] && CardRankOf(own.cards[i].code) == rank) pick = i;
    }
    if (pick < 0 && w < held) pick = w++;
    if (pick >= 0) raise[pick] = true;
  }
}

HintPress PressHint(GameState& g, HandMarks& raise) {
  if (g.g_vLastPlayType == HAND_NONE) return HintPress::kNothing;
  if (g.g_bHintSearched == 0) {
    FindPromptPlays(g, g.g_vLastPlayType, g.g_iLastPlayCount, g.g_aLastPlayRanks);
    g.g_bHintSearched = -1;
  }
  if (g.g_iHintCount == 0) return HintPress::kPass;
  raise.fill(false);
  if (g.g_iHintIndex >= 0 && g.g_iHintIndex < g.g_iHintCount) {
    PickHintCards(g, g.g_aHints[g.g_iHintIndex], raise);
  }
  const int next = (g.g_iHintIndex + 1) % g.g_iHintCount;
  g.g_iHintIndex = static_cast<int16_t>(next < 0 ? next + g.g_iHintCount : next);
  return HintPress::kRaise;
}

}  // namespace qv
