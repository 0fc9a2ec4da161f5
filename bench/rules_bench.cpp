// The card rules under load: classifying a mixed set of selections, and a
// full hint cycle (search plus one press per candidate) over 27-card hands
// holding all four wild cards against every kind of play on the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "game/cards.h"
#include "game/classify.h"
#include "game/game_state.h"
#include "game/hint.h"

namespace qv {
namespace {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  int Between(int lo, int hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return lo + static_cast<int>((state_ >> 16) % static_cast<uint64_t>(hi - lo + 1));
  }
  template <typename T>
  void Shuffle(std::vector<T>& v) {
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Between(0, i)]);
  }

 private:
  uint64_t state_;
};

struct Selection {
  int16_t prevType;
  std::vector<CardCode> cards;
};

CardCode Ordinary(int rank, int suit) { return MakeCardCode(1 << suit, rank, CARD_KIND_NORMAL, rank * 4 + suit); }
CardCode WildCard(int rank, int suit) { return MakeCardCode(1 << suit, rank, CARD_KIND_WILD, 100 + suit); }

// Singles, pairs, triples, bombs, straights and pair chains with and without
// wild cards, and selections that read as nothing, against the table types
// the play action meets.
std::vector<Selection> MixedSelections() {
  Rng rng(20240611);
  std::vector<Selection> out;
  const int wildRank = 15;
  for (int i = 0; i < 2000; ++i) {
    Selection s;
    const int kind = i % 8;
    const int rank = rng.Between(3, 14);
    switch (kind) {
      case 0:
        s = {HAND_SINGLE, {Ordinary(rank, 0)}};
        break;
      case 1:
        s = {HAND_PAIR, {Ordinary(rank, 0), Ordinary(rank, 1)}};
        break;
      case 2:
        s = {HAND_NONE, {Ordinary(rank, 0), Ordinary(rank, 1), Ordinary(rank, 2)}};
        break;
      case 3:
        s = {HAND_TRIPLE, {Ordinary(rank, 0), Ordinary(rank, 1), Ordinary(rank, 2), Ordinary(rank, 3)}};
        break;
      case 4:
      case 5: {
        // A straight of 5 to 11 cards, some of its ranks left to wild cards.
        const int len = rng.Between(5, 11);
        const int lo = rng.Between(4, 15 - len);
        const int wild = rng.Between(0, kind == 4 ? 0 : 3);
        s.prevType = rng.Between(0, 1) ? HAND_NONE : HAND_STRAIGHT;
        std::vector<int> ranks;
        for (int r = lo; r < lo + len; ++r) ranks.push_back(r);
        rng.Shuffle(ranks);
        for (int k = wild; k < len; ++k) s.cards.push_back(Ordinary(ranks[k], k % 4));
        for (int k = 0; k < wild; ++k) s.cards.push_back(WildCard(wildRank, k));
        break;
      }
      case 6: {
        // A pair chain of 3 to 10 pairs, one or two cards left to wild cards.
        const int len = rng.Between(3, 10);
        const int lo = rng.Between(4, 15 - len);
        const int wild = rng.Between(0, 2);
        s.prevType = rng.Between(0, 1) ? HAND_NONE : HAND_PAIR_CHAIN;
        for (int r = lo; r < lo + len; ++r) {
          for (int q = 0; q < 2; ++q) {
            if (!(r == lo + 1 && q < wild)) s.cards.push_back(Ordinary(r, q));
          }
        }
        for (int k = 0; k < wild; ++k) s.cards.push_back(WildCard(wildRank, k));
        break;
      }
      default: {
        // Loose cards that read as nothing, or as many straights (wild cards alone).
        const int n = rng.Between(3, 12);
        s.prevType = HAND_NONE;
        if (rng.Between(0, 3) == 0) {
          for (int k = 0; k < std::min(n, 4); ++k) s.cards.push_back(WildCard(wildRank, k));
        } else {
          for (int k = 0; k < n; ++k) s.cards.push_back(Ordinary(rng.Between(3, 14), k % 4));
        }
        break;
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

void BM_ClassifyHand(benchmark::State& state) {
  const std::vector<Selection> selections = MixedSelections();
  GameState g;
  size_t i = 0;
  int64_t readings = 0;
  for (auto _ : state) {
    const Selection& s = selections[i];
    benchmark::DoNotOptimize(ClassifyHand(g, s.prevType, static_cast<int16_t>(s.cards.size()), s.cards));
    readings += g.g_iCandidateCount;
    if (++i == selections.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["readings/selection"] =
      benchmark::Counter(static_cast<double>(readings) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ClassifyHand);

// 27-card hands: the four wild cards and 23 ordinary cards of the rest of the deck.
std::vector<std::vector<CardCode>> FullHands(int wildRank) {
  Rng rng(77);
  std::vector<CardCode> ordinary;
  for (int r = 3; r <= 15; ++r) {
    if (r == wildRank) continue;
    for (int s = 0; s < 4; ++s) ordinary.push_back(Ordinary(r, s));
  }
  ordinary.push_back(Ordinary(16, 0));
  ordinary.push_back(Ordinary(17, 0));
  std::vector<std::vector<CardCode>> hands;
  for (int h = 0; h < 256; ++h) {
    rng.Shuffle(ordinary);
    std::vector<CardCode> hand(ordinary.begin(), ordinary.begin() + 23);
    for (int s = 0; s < 4; ++s) hand.push_back(WildCard(wildRank, s));
    rng.Shuffle(hand);
    hands.push_back(std::move(hand));
  }
  return hands;
}

struct Table {
  const char* name;
  int16_t type;
  std::vector<int16_t> ranks;
};

const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = {
      {"single 6", HAND_SINGLE, {6}},
      {"pair of 6s", HAND_PAIR, {6, 6}},
      {"straight 4-8", HAND_STRAIGHT, {4, 5, 6, 7, 8}},
      {"pair chain 4-6", HAND_PAIR_CHAIN, {4, 4, 5, 5, 6, 6}},
      {"triple of 5s", HAND_TRIPLE, {5, 5, 5}},
      {"bomb of 6s", HAND_BOMB, {6, 6, 6, 6}},
      {"joker pair", HAND_BOMB, {16, 17}},
      {"two 4s", HAND_PAIR_OF_FOURS, {4, 4}},
      {"three 4s", HAND_TRIPLE_OF_FOURS, {4, 4, 4}},
  };
  return tables;
}

// One turn of the hint button: the search on the first press, then one press
// per candidate until the index is back at the first.
int HintCycle(GameState& g, HandMarks& raise) {
  g.g_iHintIndex = 0;
  g.g_bHintSearched = 0;
  int presses = 0;
  do {
    if (PressHint(g, raise) != HintPress::kRaise) break;
    benchmark::DoNotOptimize(raise);
  } while (++presses < g.g_iHintCount);
  return presses;
}

void SetUp(GameState& g, const std::vector<CardCode>& hand, const Table& t, int wildRank) {
  g.g_iWildCard = MakeCardCode(SUIT_HEART, wildRank, CARD_KIND_WILD);
  for (size_t i = 0; i < hand.size(); ++i) g.custom[0].cards[i] = CardEntry{hand[i], static_cast<int16_t>(i)};
  g.custom[0].cardCount = static_cast<int16_t>(hand.size());
  g.g_vLastPlayType = t.type;
  g.g_iLastPlayCount = static_cast<int16_t>(t.ranks.size());
  std::copy(t.ranks.begin(), t.ranks.end(), g.g_aLastPlayRanks.begin());
}

// Against one kind of play at a time.
void BM_HintCycleByTable(benchmark::State& state) {
  const int wildRank = 9;
  const auto hands = FullHands(wildRank);
  const Table& table = Tables()[static_cast<size_t>(state.range(0))];
  GameState g;
  HandMarks raise{};
  size_t h = 0;
  int64_t presses = 0;
  for (auto _ : state) {
    // Laying the hand into the seat record is part of the measure: 27 entries.
    SetUp(g, hands[h], table, wildRank);
    presses += HintCycle(g, raise);
    if (++h == hands.size()) h = 0;
  }
  state.SetLabel(table.name);
  state.SetItemsProcessed(state.iterations());
  state.counters["hints/hand"] =
      benchmark::Counter(static_cast<double>(presses) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HintCycleByTable)->DenseRange(0, 8);

// A hand against every kind of play in turn: the time per hand covers all nine.
void BM_HintCycleAllTables(benchmark::State& state) {
  const int wildRank = 9;
  const auto hands = FullHands(wildRank);
  GameState g;
  HandMarks raise{};
  size_t h = 0;
  for (auto _ : state) {
    for (const Table& t : Tables()) {
      SetUp(g, hands[h], t, wildRank);
      benchmark::DoNotOptimize(HintCycle(g, raise));
    }
    if (++h == hands.size()) h = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HintCycleAllTables);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
