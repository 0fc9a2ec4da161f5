// Small builders for cards, hands and table plays used by the rules tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "game/cards.h"
#include "game/game_state.h"
#include "game/messages.h"

namespace qv::test {

// An ordinary card; the id only has to tell cards apart.
inline CardCode Card(int rank, int suit = SUIT_SPADE, int id = 0) {
  return MakeCardCode(suit, rank, CARD_KIND_NORMAL, id);
}
// A wild card of this hand, printed with its own rank and suit.
inline CardCode Wild(int rank, int suit = SUIT_HEART, int id = 0) {
  return MakeCardCode(suit, rank, CARD_KIND_WILD, id);
}

// Ordinary cards of the given ranks, suits cycling so that equal ranks differ.
inline std::vector<CardCode> Cards(std::initializer_list<int> ranks) {
  std::vector<CardCode> out;
  int id = 1;
  for (int r : ranks) {
    const int same = static_cast<int>(std::count_if(out.begin(), out.end(),
                                                    [r](CardCode c) { return CardRankOf(c) == r; }));
    out.push_back(Card(r, 1 << (same % 4), id++));
  }
  return out;
}

// Puts the given cards into the own seat record, picture slot = position.
inline void GiveOwnHand(GameState& g, const std::vector<CardCode>& cards) {
  SeatRecord& own = g.custom[REL_SEAT_SELF];
  const int n = std::min<int>(static_cast<int>(cards.size()), kSeatCardCapacity);
  for (int i = 0; i < n; ++i) own.cards[i] = CardEntry{cards[i], static_cast<int16_t>(i)};
  own.cardCount = static_cast<int16_t>(n);
}

// Sets the wild card of the hand to a heart of the given rank.
inline void SetWildRank(GameState& g, int rank) { g.g_iWildCard = MakeCardCode(SUIT_HEART, rank, CARD_KIND_WILD); }

// Puts a play on the table.
inline void SetTable(GameState& g, int type, std::initializer_list<int> ranks) {
  g.g_vLastPlayType = static_cast<int16_t>(type);
  g.g_iLastPlayCount = static_cast<int16_t>(ranks.size());
  g.g_aLastPlayRanks.fill(0);
  int i = 0;
  for (int r : ranks) g.g_aLastPlayRanks[i++] = static_cast<int16_t>(r);
}

// A small deterministic generator (the same numbers on every platform).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 16);
  }
  // A number from lo to hi inclusive.
  int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename T>
  void Shuffle(std::vector<T>& v) {
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Between(0, i)]);
  }

 private:
  uint64_t state_;
};

// The 54 cards of the deck for a hand whose wild rank is `wildRank`: the four
// cards of that rank are wild.
inline std::vector<CardCode> Deck(int wildRank) {
  std::vector<CardCode> deck;
  int id = 1;
  for (int r = RANK_3; r <= RANK_2; ++r) {
    for (int s = 0; s < 4; ++s) {
      deck.push_back(MakeCardCode(1 << s, r, r == wildRank ? CARD_KIND_WILD : CARD_KIND_NORMAL, id++));
    }
  }
  deck.push_back(MakeCardCode(SUIT_DIAMOND, RANK_SMALL_JOKER, CARD_KIND_NORMAL, id++));
  deck.push_back(MakeCardCode(SUIT_DIAMOND, RANK_BIG_JOKER, CARD_KIND_NORMAL, id++));
  return deck;
}

// A play as the table holds it: type, count, ranks in play order.
struct TablePlay {
  int16_t type = HAND_NONE;
  std::vector<int16_t> ranks;
};

// A random play of the given type, as classification produces them.
inline TablePlay RandomPlay(Rng& rng, int16_t type) {
  TablePlay p{type, {}};
  auto group = [&](int rank, int n) {
    for (int i = 0; i < n; ++i) p.ranks.push_back(static_cast<int16_t>(rank));
  };
  switch (type) {
    case HAND_SINGLE:
      group(rng.Between(RANK_3, RANK_BIG_JOKER), 1);
      break;
    case HAND_PAIR:
      group(rng.Between(RANK_3, RANK_2), 2);
      break;
    case HAND_STRAIGHT: {
      const int len = rng.Between(3, 11);
      const int lo = rng.Between(RANK_4, RANK_A - len + 1);
      for (int r = lo; r < lo + len; ++r) group(r, 1);
      break;
    }
    case HAND_PAIR_CHAIN: {
      const int len = rng.Between(3, 10);
      const int lo = rng.Between(RANK_4, RANK_A - len + 1);
      for (int r = lo; r < lo + len; ++r) group(r, 2);
      break;
    }
    case HAND_TRIPLE:
      group(rng.Between(RANK_3, RANK_2), 3);
      break;
    case HAND_BOMB:
      if (rng.Chance(20)) {
        group(RANK_SMALL_JOKER, 1);
        group(RANK_BIG_JOKER, 1);
      } else {
        group(rng.Between(RANK_3, RANK_2), 4);
      }
      break;
    case HAND_PAIR_OF_FOURS:
      group(RANK_4, 2);
      break;
    case HAND_TRIPLE_OF_FOURS:
      group(RANK_4, 3);
      break;
    default:
      break;
  }
  rng.Shuffle(p.ranks);
  return p;
}

inline constexpr int16_t kPlayTypes[] = {HAND_SINGLE, HAND_PAIR,  HAND_STRAIGHT,      HAND_PAIR_CHAIN,
                                         HAND_TRIPLE, HAND_BOMB, HAND_PAIR_OF_FOURS, HAND_TRIPLE_OF_FOURS};

// Message 1 as the dispatcher hands it down: decoded once; a fixture whose
// counts do not fit the message is a fault of the test.
inline DealMessage DecodedDeal(const Frame& f) {
  DealMessage d;
  if (DecodeDeal(f, d) != BodyFault::kNone) throw std::invalid_argument("the test's deal does not decode");
  return d;
}

}  // namespace qv::test
