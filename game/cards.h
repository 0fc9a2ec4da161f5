// Card codes, ranks, hand types, seat flags and the small card helpers.
//
// A card travels as a 32-bit code assigned by the server: byte 0 the suit
// flag (low four bits), byte 1 the rank, low four bits of byte 2 the kind
// (ordinary or wild), byte 3 the server's id of the physical card. A wild card
// keeps the rank and suit printed on it; only its kind marks it as wild.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qv {

struct GameState;

// ---- Card code fields -----------------------------------------------------

using CardCode = int32_t;

enum Suit : int16_t {
  SUIT_DIAMOND = 1,
  SUIT_CLUB = 2,
  SUIT_HEART = 4,
  SUIT_SPADE = 8,
};

enum CardRank : int16_t {
  RANK_3 = 3,
  RANK_4 = 4,
  RANK_5 = 5,
  RANK_6 = 6,
  RANK_7 = 7,
  RANK_8 = 8,
  RANK_9 = 9,
  RANK_10 = 10,
  RANK_J = 11,
  RANK_Q = 12,
  RANK_K = 13,
  RANK_A = 14,
  RANK_2 = 15,
  RANK_SMALL_JOKER = 16,
  RANK_BIG_JOKER = 17,
};

enum CardKind : int16_t {
  CARD_KIND_NORMAL = 0,
  CARD_KIND_WILD = 1,
};

// The picture number of the card back (see CardPicCode).
inline constexpr int16_t CARD_PIC_BACK = 18;

// The suit flag: the low four bits of byte 0. Played cards reported by the
// server carry the rank a wild card stood for in the high four bits.
constexpr int16_t CardSuit(CardCode code) { return static_cast<int16_t>(code & 0x0F); }
// The rank byte (byte 1).
constexpr int16_t CardRankOf(CardCode code) { return static_cast<int16_t>((code >> 8) & 0xFF); }
// The kind: the low four bits of byte 2.
constexpr int16_t CardKindOf(CardCode code) { return static_cast<int16_t>((code >> 16) & 0x0F); }
// The server's id of the physical card (byte 3).
constexpr int16_t CardId(CardCode code) { return static_cast<int16_t>((code >> 24) & 0xFF); }
constexpr bool IsWildCard(CardCode code) { return CardKindOf(code) == CARD_KIND_WILD; }
// Whether a rank is one of the two jokers.
constexpr bool IsJokerRank(int rank) { return rank == RANK_SMALL_JOKER || rank == RANK_BIG_JOKER; }

// Builds a code from its four fields.
constexpr CardCode MakeCardCode(int suit, int rank, int kind = CARD_KIND_NORMAL, int id = 0) {
  return static_cast<CardCode>((static_cast<uint32_t>(id & 0xFF) << 24) |
                               (static_cast<uint32_t>(kind & 0xFF) << 16) |
                               (static_cast<uint32_t>(rank & 0xFF) << 8) |
                               static_cast<uint32_t>(suit & 0xFF));
}

// ---- Hand types -----------------------------------------------------------

enum HandType : int16_t {
  HAND_NONE = 0,
  HAND_SINGLE = 1,
  HAND_PAIR = 2,
  HAND_STRAIGHT = 3,
  HAND_PAIR_CHAIN = 4,
  HAND_TRIPLE = 9,
  HAND_BOMB = 10,
  HAND_PAIR_OF_FOURS = 11,
  HAND_TRIPLE_OF_FOURS = 12,
};

// ---- Per-rank counts --------------------------------------------------------

// Slot r (3 to 17) counts the ordinary cards of rank r, slot 0 the wild cards;
// slots 1 and 2 stay 0.
using RankCounts = std::array<int16_t, 18>;

inline constexpr int16_t kLowestRank = RANK_3;
inline constexpr int16_t kHighestRank = RANK_BIG_JOKER;
constexpr bool IsCountedRank(int rank) { return rank >= kLowestRank && rank <= kHighestRank; }

// Counts a set of cards: a wild card in slot 0 only, never at its printed
// rank; an ordinary card in the slot of its rank. A card, wild or ordinary,
// whose rank byte lies outside 3..17 is no card of the game: it is left out
// and the result is false.
bool CountRanks(std::span<const CardCode> cards, RankCounts& counts);

// ---- Seats ------------------------------------------------------------------

// The server names a seat by a one-bit flag.
enum SeatFlag : int16_t {
  SEAT_FLAG_NONE = 0,  // the own seat before the server has described it
  SEAT_FLAG_ALL = 15,
};

// The seat as seen from the own chair; indexes every per-seat array.
enum RelSeat : int16_t {
  REL_SEAT_SELF = 0,
  REL_SEAT_LEFT = 1,
  REL_SEAT_RIGHT = 2,
};

// ---- Helpers ----------------------------------------------------------------

// The number of times v can be halved (integer division) while above 1:
// 0 for any v up to 1, otherwise floor(log2 v).
uint8_t Log2Floor(int32_t v);

// 2 to the power n by doubling n times from 1; 1 for n of 0 or less. The
// result is 16-bit: n of 15 or more raises an overflow error.
int16_t PowerOfTwo(int16_t n);

// Sorts the first n elements highest first (signed comparison); equal
// values are never swapped and elements from n on stay untouched. An n
// beyond the array raises a subscript error.
void SortDescending(std::span<int16_t> values, int16_t n);

// True when one of the own seat's held cards shows its picture in the given
// card image slot.
bool IsSlotInOwnHand(const GameState& g, int16_t slot);

// The number of a card's picture: rows 0-3 by suit (diamonds, clubs, hearts,
// spades), the column the rank; 16 and 17 are the jokers.
int16_t CardPicCode(CardCode code);

// The relative seat of a server seat flag, seen from the own seat flag.
int16_t RelSeatOfFlag(int32_t flag, int32_t ownFlag);

// The position of a rank in the order of the game, lowest first:
// 4 .. A, 2, 3, small joker, big joker (0 to 14). Ranks outside 3..17 give -1.
int16_t RankOrder(int16_t rank);

// True when a single rank beats another in the order of the game: the
// numeric value, except that a 3 ranks above 4..2 and below the jokers, and a
// 3 does not beat a 3.
bool RankBeats(int16_t a, int16_t b);

}  // namespace qv
