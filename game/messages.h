// The bodies of the card game's messages: the deal (1), the bidding (2), a
// play as the server reports it (6), the settlement (9), and the player's own
// play or pass (7).
//
// The decoders read a received frame only through the checked readers of
// core/frame.h and check every count before they read what it counts; a
// frame whose counts do not fit the message's room is refused as a whole,
// with the fault named, and nothing of it is taken. Card slots are
// little-endian CardCodes; a card id of 128 or more is a card like any other.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/frame.h"
#include "game/cards.h"
#include "game/game_state.h"

namespace qv {

// What did not fit in a received body.
enum class BodyFault : int16_t {
  kNone = 0,
  kTooManyOwnCards,  // deal: n above the own seat's 27 entries
  kTooManyExtras,    // deal: an extra count above 4
  kTooManyPlayed,    // play: more than 20 cards
  kTooManyDrawn,     // play: taken cards running past the frame (m above 42)
  kTooManyWild,      // own play: more than four wild slots
};
const char* BodyFaultText(BodyFault fault);

// ---- Message 1: the deal ------------------------------------------------------

inline constexpr int kDealMaxOwnCards = kSeatCardCapacity;  // 27
inline constexpr int kDealMaxExtras = 4;

struct DealMessage {
  CardCode wildCode = 0;    // bytes 8-11, big-endian: the hand's wild card
  int16_t n = 0;            // byte 15: the player's own cards
  // Bytes 16 + 4j: the own cards in the server's order. A deal of 19 cards
  // or more runs on over the bottom cards and the bytes after them.
  std::array<CardCode, kDealMaxOwnCards> ownCards{};
  std::array<CardCode, 2> bottomCards{};  // bytes 88 and 92
  int16_t extraCount = 0;   // byte 96, 0 to 4 (the codes that follow are not kept)
  int16_t feeTextOnly = 0;  // byte 116
  std::u16string feeText;   // bytes 117-136, GBK
  int32_t gameSerial = 0;   // bytes 268-271, little-endian
};

BodyFault DecodeDeal(const Frame& f, DealMessage& out);

// ---- Message 2: a bid answered, the next offer ---------------------------------

enum BidKind : uint8_t { BID_CALL = 1, BID_GRAB = 2, BID_KICK = 3 };

// Every field has its fixed place; the handler keeps its own rule for a
// kind without a bubble or a card count beyond a seat's room.
struct BidMessage {
  uint8_t seatFlag = 0;      // byte 6: the seat that answered
  uint8_t bidAnswered = 0;   // byte 11: non-zero = the seat of byte 6 has just answered
  uint8_t bidKind = 0;       // byte 12: BidKind of the answer and of the next offer
  uint8_t nextSeatFlag = 0;  // byte 15: the seat offered the next bid, 0 for none
  std::array<CardCode, 2> bottomCards{};     // bytes 16 and 20, little-endian
  std::array<uint8_t, 3> countSeatFlags{};   // bytes 116-118: three seat flags
  std::array<uint8_t, 3> seatCardCounts{};   // bytes 119-121: the card count of each
};

BidMessage DecodeBid(const Frame& f);

// ---- Message 6: a play as the server reports it ----------------------------

inline constexpr int kPlayMaxCards = kMaxPlayCards;  // 20
inline constexpr int kPlayMaxDrawn = 42;             // 101 + 4 × 42 = 269: the last that fits

struct PlayMessage {
  uint8_t seatFlag = 0;      // byte 6: the seat that played or passed
  uint8_t drawFlag = 0;      // byte 8: 1 = the seat takes drawCount cards with the play
  uint8_t nextSeatFlag = 0;  // byte 11: the seat whose turn comes next
  uint8_t newLead = 0;       // byte 15: 1 = the table is cleared, the next seat leads
  int16_t cardCount = 0;     // byte 17: 0 for a pass
  int16_t handType = 0;      // byte 18
  // Bytes 20 + 4j: byte 0 carries the suit in its low four bits and, for a
  // wild card, the rank it stands for in its high four bits.
  std::array<CardCode, kPlayMaxCards> playedCards{};
  int16_t drawCount = 0;     // byte 100
  std::array<CardCode, kPlayMaxDrawn> drawCards{};  // bytes 101 + 4i, read when drawFlag is 1
  uint8_t turnSeconds = 0;   // byte 255
};

// The rank a reported card counts as: for a wild card the rank it stands
// for (high four bits of byte 0), else its own rank.
int16_t PlayedRank(CardCode card);

BodyFault DecodePlay(const Frame& f, PlayMessage& out);

// ---- Message 9: the settlement ----------------------------------------------

inline constexpr int kRevealRoom = 20;  // cards of one revealed hand

struct SettlementEntry {
  uint8_t seatFlag = 0;      // byte 184 + k
  double subtotal = 0;       // sign byte 188 + k, magnitude 192 + 8k
  double finalAmount = 0;    // sign byte 216 + k, magnitude 220 + 8k
  uint8_t level = 0;         // byte 244 + k
  uint8_t capFlag = 0;       // byte 248 + k
  uint8_t doublingFlag = 0;  // byte 252 + k
};

struct RevealedHand {
  uint8_t seatFlag = 0;                        // byte 176 or 177
  std::array<CardCode, kRevealRoom> cards{};   // from byte 16 or 96
};

struct SettlementMessage {
  uint32_t baseStake = 0;    // bytes 8-11, big-endian
  uint8_t unit = 0;          // byte 15: 1 coins, else gold bars
  std::array<RevealedHand, 2> revealed{};
  std::array<SettlementEntry, 3> entries{};
  uint8_t feePercent = 0;    // byte 251
  uint8_t callFlag = 0;      // byte 255: 0 = the call doubling applies
};

BodyFault DecodeSettlement(const Frame& f, SettlementMessage& out);

// ---- Message 7: the player's play or pass ------------------------------------

inline constexpr uint8_t PLAY_ACTION_PASS = 1;
inline constexpr uint8_t PLAY_ACTION_PLAY = 2;
inline constexpr int kPlayCardIds = 20;   // bytes 20 + k
inline constexpr int kPlayWildSlots = 40; // bytes 40 + 4w

// A pass: bytes 3, 6 and 15 only.
Frame EncodePass(uint8_t seatFlag);

// A play of reading `reading` made of `selection` (the ordinary cards in
// hand order, then the `wildCount` wild cards in hand order). Each position
// k of the reading, rank R(k), takes the first unused card of rank R(k),
// else the next unused wild card; every wild card takes a wild slot in
// position order, also at its own rank. `positions` receives the entry
// that fills each position. Nothing when the reading cannot be written: a
// card count outside 1..20, a position no card can fill, or a wild slot
// whose first byte (rank × 16 + suit) would pass 255.
std::optional<Frame> EncodePlay(uint8_t seatFlag, const PlayReading& reading, std::span<const CardEntry> selection,
                                int16_t wildCount, std::span<CardEntry> positions);

// Message 7 as the server reads it: the action, the card ids in play order
// and the wild slots with the rank each wild card stands for.
struct PlayCardsMessage {
  uint8_t seatFlag = 0;
  uint8_t action = 0;
  int16_t wildCount = 0;
  int16_t cardCount = 0;
  int16_t handType = 0;
  std::array<uint8_t, kPlayCardIds> cardIds{};
  std::array<CardCode, 4> wildCards{};  // byte 0: chosen rank × 16 + suit
};
BodyFault DecodePlayCards(const Frame& f, PlayCardsMessage& out);

}  // namespace qv
