// The card game's state: seat records, the hand on the table and the
// candidate tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/cards.h"

namespace qv {

// ---- Seat records -----------------------------------------------------------

inline constexpr int kSeatCount = 3;
// Entries of one seat's hand: 17 dealt, the extra cards and what a seat can
// take through plays.
inline constexpr int kSeatCardCapacity = 27;

struct CardEntry {
  int32_t code = 0;   // the card as a CardCode
  int16_t slot = -1;  // index of the seat's card image showing it, -1 when none
};

struct SeatRecord {
  std::u16string name;       // the seat's account name, "" when empty
  double subtotal = 0.0;     // the seat's subtotal of the hand
  uint8_t seatFlag = 0;      // SeatFlag 1, 2 or 4; 0 until described
  int16_t isLandlord = 0;    // -1 when the seat is this hand's landlord
  int16_t playLeft = 0;      // scaled horizontal anchor of the seat's cards
  int16_t playTop = 0;       // scaled top of the seat's played cards
  int16_t play2Top = 0;      // scaled row of a face-up hand of seats 1 and 2
  std::array<CardEntry, kSeatCardCapacity> cards{};  // 0 .. cardCount - 1 held
  int16_t cardCount = 0;
};

// ---- Candidate tables -------------------------------------------------------

// One column of the reading table and of the hint table: 25 rows.
inline constexpr int kCandidateRows = 25;
// Rows 5 onwards hold one rank per card: at most 20 cards in a play.
inline constexpr int kFirstRankRow = 5;
inline constexpr int kMaxPlayCards = 20;
// Rows 1 to 4 of a reading hold the ranks the wild cards stand for.
inline constexpr int kMaxWildRows = 4;

// A reading of a selection: row 0 the HandType, rows 1-4 the ranks the wild
// cards stand for (first wild card in row 1, 0 where none), rows 5 + k the rank
// card k counts as.
using PlayReading = std::array<int16_t, kCandidateRows>;
// A hint: row 0 the HandType, row 1 its card count, rows 5 + k the ranks in
// ascending order, each repeated as often as the group width.
using HintCandidate = std::array<int16_t, kCandidateRows>;

// A selection of at most four wild cards has at most nine readings (three
// wild cards alone read as a three-card straight from every start 4 to Q);
// the reading chooser offers nine places.
inline constexpr int kMaxReadings = 9;
// The hint search stops adding at 21 candidates; with at most 27 cards in a
// hand only the joker pair can follow (a 27-card hand against a single 4).
inline constexpr int kMaxHints = 22;
// Ranks of the play on the table.
inline constexpr int kTablePlayCards = 20;

struct GameState {
  // The three seat records, indexed by RelSeat.
  std::array<SeatRecord, kSeatCount> custom{};

  // The hand as a whole.
  int32_t g_iWildCard = -1;                   // this hand's wild card, -1 before a deal
  std::array<double, kSeatCount> g_aFinalScore{};
  int16_t g_iPlayerInfoMsgs = 0;              // player-information messages since the reset
  int16_t g_bGameRunning = 0;                 // -1 while a game runs at this table
  int16_t g_bTableCleared = 0;                // -1 once the table is ready for the next hand
  int16_t g_bGameOverPending = 0;             // -1 after the table was closed, until the next ready
  std::array<double, kSeatCount> g_aTotalScore{};
  std::array<double, 4> g_aWealthFactor{};    // by seat, entry 3 spare

  // The hand on the table: the play the next play must beat (type 0: a free
  // lead). Ranks are those each card stood for.
  int16_t g_vLastPlayType = HAND_NONE;
  int16_t g_iLastPlayCount = 0;
  std::array<int16_t, kTablePlayCards> g_aLastPlayRanks{};

  // The readings of the latest classified selection.
  std::array<PlayReading, kMaxReadings> g_aCandidates{};
  int16_t g_iCandidateCount = 0;

  // The hint table of the current turn and the hint button's position in it.
  std::array<HintCandidate, kMaxHints> g_aHints{};
  int16_t g_iHintCount = 0;
  int16_t g_iHintIndex = 0;      // the candidate raised by the next press
  int16_t g_bHintSearched = 0;   // -1 once the search ran for this turn

  // The table between plays.
  int16_t g_iCardTop = 0;          // Top of an unraised own card (raised: below this - 5)
  // Own hand positions taken into the play being built, 1 = taken. Every
  // position a hand can reach is covered: hands grow past 20 cards when
  // they take cards with a play.
  std::array<int16_t, kSeatCardCapacity> g_aSelectedSlots{};
  std::array<CardEntry, kMaxPlayCards> g_aPlayCards{};  // the own play, in play order
  int16_t g_iNextCardImage = 0;    // card image for the next card added to the own hand
  int16_t g_iLastPlaySeat = -1;    // the seat that has just played its last card, -1 none
  std::array<int16_t, 2> g_aRevealCount{};  // seats 1 and 2: entries shown face up this hand
  int16_t g_iExtraCodeCount = 0;   // the deal's extra-code count: quick phrases locked near the end
  int16_t g_iSpeakPicIndex = 0;    // the last speech picture shown

  // The reading chooser's buttons showing their hover pictures.
  int16_t g_bPageButtonHover = 0;
  int16_t g_bCancelButtonHover = 0;
};

}  // namespace qv
