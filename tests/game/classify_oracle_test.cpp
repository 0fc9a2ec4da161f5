// ClassifyHand against a brute-force model of the readings a selection has,
// over many random selections.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/classify.h"
#include "tests/game/card_fixtures.h"

namespace qv {
namespace {

struct Model {
  int16_t result = 0;
  std::vector<PlayReading> readings;
};

// Chains: a run of consecutive ranks within 4..A, every rank taking `width`
// cards. The selection is a reading of the run when its ordinary cards are a
// sub-multiset of the run and the wild cards are exactly the cards missing.
// The wild rows list the missing ranks in ascending order.
std::vector<PlayReading> ModelChains(int16_t type, int width, const std::vector<int>& ordinary, int wild) {
  std::vector<PlayReading> out;
  const int cards = static_cast<int>(ordinary.size()) + wild;
  if (cards % width != 0) return out;
  const int len = cards / width;
  std::map<int, int> have;
  for (int r : ordinary) ++have[r];
  for (int lo = 4; lo + len - 1 <= 14; ++lo) {
    const int hi = lo + len - 1;
    bool fits = true;
    int missing = 0;
    for (auto [r, n] : have) {
      if (r < lo || r > hi || n > width) fits = false;
    }
    for (int r = lo; r <= hi; ++r) missing += width - (have.count(r) ? have[r] : 0);
    if (!fits || missing != wild) continue;
    PlayReading rows{};
    rows[0] = type;
    int w = 1, p = 5;
    for (int r = lo; r <= hi; ++r) {
      for (int i = have.count(r) ? have[r] : 0; i < width; ++i) rows[w++] = static_cast<int16_t>(r);
      for (int i = 0; i < width; ++i) rows[p++] = static_cast<int16_t>(r);
    }
    out.push_back(rows);
  }
  return out;
}

Model ModelClassify(int16_t prev, const std::vector<CardCode>& cards) {
  Model m;
  const int n = static_cast<int>(cards.size());
  std::vector<int> ordinary;
  int wild = 0;
  for (CardCode c : cards) {
    if (IsWildCard(c)) {
      ++wild;
    } else {
      ordinary.push_back(CardRankOf(c));
    }
  }
  auto rank = [&](int k) { return static_cast<int16_t>(CardRankOf(cards[k])); };
  auto one = [&](int16_t type) {
    PlayReading rows{};
    rows[0] = type;
    for (int k = 0; k < n; ++k) rows[5 + k] = rank(k);
    m.readings.push_back(rows);
    m.result = type;
  };
  auto allOrdinarySame = [&](int lo, int hi) {
    if (wild != 0) return false;
    for (int r : ordinary) {
      if (r != ordinary[0] || r < lo || r > hi) return false;
    }
    return true;
  };

  // Plays of one to four cards.
  if (n == 1 && (prev == 0 || prev == 1)) {
    one(HAND_SINGLE);
    if (wild) m.readings[0][1] = rank(0);
    return m;
  }
  if (n == 2) {
    const bool jokers = wild == 0 && ordinary[0] + ordinary[1] == 33;
    if (jokers) {
      one(HAND_BOMB);
      return m;
    }
    if (rank(0) == rank(1)) {
      one(rank(0) == 4 && prev == HAND_TRIPLE ? HAND_PAIR_OF_FOURS : HAND_PAIR);
      if (IsWildCard(cards[0])) {
        m.readings[0][1] = rank(0);
        m.readings[0][2] = rank(1);
      }
      return m;
    }
  }
  if (n == 3 && allOrdinarySame(3, 15)) {
    one(rank(0) == 4 && prev == HAND_BOMB ? HAND_TRIPLE_OF_FOURS : HAND_TRIPLE);
    return m;
  }
  if (n == 4 && allOrdinarySame(3, 15)) {
    one(HAND_BOMB);
    return m;
  }

  // Chains, in the order the table type asks for.
  std::vector<std::pair<int16_t, int>> order;
  if (prev == HAND_NONE) order = {{HAND_PAIR_CHAIN, 2}, {HAND_STRAIGHT, 1}};
  if (prev == HAND_STRAIGHT) order = {{HAND_STRAIGHT, 1}};
  if (prev == HAND_PAIR_CHAIN) order = {{HAND_PAIR_CHAIN, 2}};
  for (auto [type, width] : order) {
    if (type == HAND_PAIR_CHAIN && (n < 6 || n % 2 != 0)) continue;
    if (type == HAND_STRAIGHT && n < 3) continue;
    const auto found = ModelChains(type, width, ordinary, wild);
    m.readings.insert(m.readings.end(), found.begin(), found.end());
    if (!found.empty()) m.result = static_cast<int16_t>(m.result + (type == HAND_STRAIGHT ? 4 : 8));
  }
  return m;
}

// A random selection in the order the play action builds it: ordinary cards
// first, wild cards last (now and then shuffled to vary the order).
std::vector<CardCode> RandomSelection(test::Rng& rng, int wildRank) {
  std::vector<CardCode> deck = test::Deck(wildRank);
  std::vector<CardCode> wilds, ordinary;
  for (CardCode c : deck) (IsWildCard(c) ? wilds : ordinary).push_back(c);
  rng.Shuffle(wilds);
  rng.Shuffle(ordinary);
  const int nWild = rng.Between(0, 4);
  std::vector<CardCode> sel;

  auto takeRank = [&](int r) {
    for (size_t i = 0; i < ordinary.size(); ++i) {
      if (CardRankOf(ordinary[i]) == r) {
        sel.push_back(ordinary[i]);
        ordinary.erase(ordinary.begin() + static_cast<long>(i));
        return true;
      }
    }
    return false;
  };

  const int shape = rng.Between(0, 9);
  if (shape <= 5) {
    // Chain-like: a run with some of its cards left out for the wild cards,
    // sometimes one card too many or off the run.
    const int width = rng.Between(1, 2);
    const int len = rng.Between(width == 1 ? 2 : 3, width == 1 ? 12 : 10);
    const int lo = rng.Between(3, 15 - std::min(len, 11));
    std::vector<int> run;
    for (int r = lo; r < lo + len; ++r) {
      for (int i = 0; i < width; ++i) run.push_back(r);
    }
    rng.Shuffle(run);
    int dropped = 0;
    for (int r : run) {
      if (r == wildRank || (dropped < nWild && rng.Chance(40))) {
        ++dropped;
        continue;
      }
      takeRank(r);
    }
    if (rng.Chance(20)) takeRank(rng.Between(3, 17));
  } else if (shape <= 7) {
    // A group of one rank, perhaps with a stray card.
    const int r = rng.Chance(30) ? RANK_4 : rng.Between(3, 17);
    const int size = rng.Between(1, 4);
    for (int i = 0; i < size; ++i) takeRank(r);
    if (rng.Chance(25)) takeRank(rng.Between(3, 17));
  } else {
    const int size = rng.Between(0, 16);
    for (int i = 0; i < size && !ordinary.empty(); ++i) {
      sel.push_back(ordinary.back());
      ordinary.pop_back();
    }
  }
  for (int i = 0; i < nWild; ++i) sel.push_back(wilds[i]);
  if (sel.empty()) sel.push_back(wilds[0]);
  if (sel.size() > 20) sel.resize(20);
  if (rng.Chance(10)) rng.Shuffle(sel);
  return sel;
}

TEST(ClassifyHandModel, RandomSelectionsReadAsTheModelSays) {
  test::Rng rng(0x5eed'c1a5'51f7ULL);
  const int16_t prevTypes[] = {HAND_NONE, HAND_NONE,  HAND_NONE,          HAND_STRAIGHT,       HAND_STRAIGHT,
                               HAND_PAIR_CHAIN, HAND_PAIR_CHAIN, HAND_SINGLE, HAND_PAIR, HAND_TRIPLE,
                               HAND_BOMB, HAND_PAIR_OF_FOURS, HAND_TRIPLE_OF_FOURS};
  std::map<int, int> resultsSeen;
  int multiReading = 0;
  GameState g;
  for (int iter = 0; iter < 80000; ++iter) {
    const int wildRank = rng.Between(3, 15);
    const std::vector<CardCode> sel = RandomSelection(rng, wildRank);
    const int16_t prev = prevTypes[rng.Between(0, static_cast<int>(std::size(prevTypes)) - 1)];
    const Model want = ModelClassify(prev, sel);
    const int16_t got = ClassifyHand(g, prev, static_cast<int16_t>(sel.size()), sel);

    std::string label = "prev " + std::to_string(prev) + " cards";
    for (CardCode c : sel) label += " " + std::to_string(CardRankOf(c)) + (IsWildCard(c) ? "w" : "");
    ASSERT_EQ(got, want.result) << label;
    ASSERT_LE(want.readings.size(), static_cast<size_t>(kMaxReadings)) << label;
    ASSERT_EQ(g.g_iCandidateCount, static_cast<int16_t>(want.readings.size())) << label;
    for (size_t i = 0; i < want.readings.size(); ++i) {
      ASSERT_EQ(g.g_aCandidates[i], want.readings[i]) << label << " reading " << i;
    }
    ++resultsSeen[got];
    if (g.g_iCandidateCount > 1) ++multiReading;
  }
  // The random selections reach every kind of result.
  for (int r : {0, 1, 2, 4, 8, 9, 10, 11, 12}) EXPECT_GT(resultsSeen[r], 10) << "result " << r;
  EXPECT_GT(multiReading, 1000);
}

}  // namespace
}  // namespace qv
