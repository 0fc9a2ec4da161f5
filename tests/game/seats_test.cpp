#include "game/seats.h"

#include <gtest/gtest.h>

#include "tests/game/card_fixtures.h"

namespace qv {
namespace {

// A state in the middle of a hand: every field away from its start value.
GameState MidHand() {
  GameState g;
  for (int seat = 0; seat < kSeatCount; ++seat) {
    SeatRecord& rec = g.custom[seat];
    rec.name = u"player" + std::u16string(1, static_cast<char16_t>(u'0' + seat));
    rec.subtotal = 12.5 * (seat + 1);
    rec.seatFlag = static_cast<uint8_t>(1 << seat);
    rec.isLandlord = seat == 1 ? -1 : 0;
    rec.playLeft = static_cast<int16_t>(100 + seat);
    rec.playTop = static_cast<int16_t>(200 + seat);
    rec.play2Top = static_cast<int16_t>(300 + seat);
    for (int i = 0; i < kSeatCardCapacity; ++i) {
      rec.cards[i] = CardEntry{test::Card(3 + i % 13, 1 << (i % 4), i + 1), static_cast<int16_t>(i)};
    }
    rec.cardCount = 17;
    g.g_aFinalScore[seat] = -40.0 * seat;
  }
  g.g_iWildCard = test::Wild(RANK_9);
  g.g_iPlayerInfoMsgs = 4;
  g.g_bGameRunning = -1;
  test::SetTable(g, HAND_PAIR, {RANK_K, RANK_K});
  return g;
}

void ExpectHandReset(const GameState& g, const GameState& before) {
  for (int seat = 0; seat < kSeatCount; ++seat) {
    const SeatRecord& rec = g.custom[seat];
    const SeatRecord& old = before.custom[seat];
    EXPECT_EQ(rec.subtotal, 0.0);
    EXPECT_EQ(rec.isLandlord, 0);
    EXPECT_EQ(rec.cardCount, 0);
    EXPECT_EQ(g.g_aFinalScore[seat], 0.0);
    for (int i = 0; i < kSeatCardCapacity; ++i) {
      EXPECT_EQ(rec.cards[i].slot, -1);
      EXPECT_EQ(rec.cards[i].code, old.cards[i].code) << "codes of the last hand stay";
    }
    // Seating and layout stay.
    EXPECT_EQ(rec.name, old.name);
    EXPECT_EQ(rec.seatFlag, old.seatFlag);
    EXPECT_EQ(rec.playLeft, old.playLeft);
    EXPECT_EQ(rec.playTop, old.playTop);
    EXPECT_EQ(rec.play2Top, old.play2Top);
  }
  EXPECT_EQ(g.g_iPlayerInfoMsgs, 0);
  EXPECT_EQ(g.g_iWildCard, -1);
  EXPECT_EQ(g.g_bGameRunning, 0);
  // The hand on the table waits for the next new lead.
  EXPECT_EQ(g.g_vLastPlayType, before.g_vLastPlayType);
  EXPECT_EQ(g.g_iLastPlayCount, before.g_iLastPlayCount);
  EXPECT_EQ(g.g_aLastPlayRanks, before.g_aLastPlayRanks);
}

TEST(HandReset, InitHandStateResetsTheHandOnly) {
  const GameState before = MidHand();
  GameState g = before;
  InitHandState(g);
  ExpectHandReset(g, before);
}

TEST(HandReset, ResetHandStateResetsTheHandOnly) {
  const GameState before = MidHand();
  GameState g = before;
  ResetHandState(g);
  ExpectHandReset(g, before);
}

TEST(HandReset, BothNamesLeaveIdenticalState) {
  for (bool fresh : {true, false}) {
    GameState a = fresh ? GameState{} : MidHand();
    GameState b = a;
    InitHandState(a);
    ResetHandState(b);
    for (int seat = 0; seat < kSeatCount; ++seat) {
      EXPECT_EQ(a.custom[seat].subtotal, b.custom[seat].subtotal);
      EXPECT_EQ(a.custom[seat].cardCount, b.custom[seat].cardCount);
      EXPECT_EQ(a.custom[seat].isLandlord, b.custom[seat].isLandlord);
      for (int i = 0; i < kSeatCardCapacity; ++i) {
        EXPECT_EQ(a.custom[seat].cards[i].slot, b.custom[seat].cards[i].slot);
        EXPECT_EQ(a.custom[seat].cards[i].code, b.custom[seat].cards[i].code);
      }
    }
    EXPECT_EQ(a.g_aFinalScore, b.g_aFinalScore);
    EXPECT_EQ(a.g_iWildCard, b.g_iWildCard);
    EXPECT_EQ(a.g_iPlayerInfoMsgs, b.g_iPlayerInfoMsgs);
    EXPECT_EQ(a.g_bGameRunning, b.g_bGameRunning);
  }
}

}  // namespace
}  // namespace qv
