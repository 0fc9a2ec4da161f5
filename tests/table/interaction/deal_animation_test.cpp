#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/leave.h"
#include "game/deal.h"
#include "game/card_fixtures.h"
#include "game/table_fixture.h"
#include "platform/loop/timer.h"
#include "table/interaction/hand_cards.h"

namespace qv {
namespace {

using test::GameTable;
using test::kSmall;

// Records every trmMovePai event by the direction it moved the card.
struct FlightLog {
  explicit FlightLog(GameTable& g) : g(g) {
    TimerControl& timer = g.Table().trmMovePai;
    auto event = timer.onTimer;
    timer.onTimer = [this, event] {
      const InteractionState& in = this->g.c.interaction;
      moves += in.g_bMoveDown ? "d" : in.g_bMoveRight ? "r" : in.g_bMoveLeft ? "l" : "-";
      event();
      const Image& card = this->g.Table().imgCardMove;
      ends = {card.Left(), card.Top()};
    };
  }
  GameTable& g;
  std::string moves;
  std::pair<float, float> ends;  // the card after the last event
};

TEST(AnimateDeal, ThreeFlightsOfWholeStepsAtBothScales) {
  struct Case {
    float scale;
    std::string moves;
  } cases[] = {
      {1.0f, "dddrrrrrlllll"},
      {kSmall, "ddrrrrllll"},
  };
  for (const Case& k : cases) {
    GameTable g(k.scale);
    g.NewHand();
    FlightLog log(g);
    MainForm& t = g.Table();
    const int64_t start = g.c.loop.NowMicros();
    AnimateDeal(g.c, 2);
    EXPECT_EQ(log.moves, k.moves) << k.scale;
    EXPECT_EQ(g.c.loop.NowMicros() - start, static_cast<int64_t>(k.moves.size()) * 20000) << "20 ms an event";
    EXPECT_FLOAT_EQ(log.ends.first, 472 * k.scale - 75 * static_cast<float>(k.moves.size() - k.moves.find('l')))
        << "the left flight's end";
    EXPECT_FALSE(t.imgCardMove.Visible());
    EXPECT_FALSE(t.trmMovePai.Enabled());
    EXPECT_EQ(g.c.interaction.g_bMoveDown | g.c.interaction.g_bMoveLeft | g.c.interaction.g_bMoveRight, 0);
  }
}

TEST(AnimateDeal, TheOwnFlightEndsAtTop510AndTheOthersPastTheirLines) {
  GameTable g;
  g.NewHand();
  MainForm& t = g.Table();
  std::vector<std::pair<float, float>> ends;  // the card when each flight ended
  TimerControl& timer = t.trmMovePai;
  auto event = timer.onTimer;
  timer.onTimer = [&] {
    event();
    if (g.c.interaction.g_bMoveDown && t.imgCardMove.Top() >= 450) ends.emplace_back(t.imgCardMove.Left(), t.imgCardMove.Top());
    if (g.c.interaction.g_bMoveRight && t.imgCardMove.Left() >= 780) ends.emplace_back(t.imgCardMove.Left(), t.imgCardMove.Top());
    if (g.c.interaction.g_bMoveLeft && t.imgCardMove.Left() <= 160) ends.emplace_back(t.imgCardMove.Left(), t.imgCardMove.Top());
  };
  AnimateDeal(g.c, 0);
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[0], std::make_pair(472.0f, 510.0f));
  EXPECT_EQ(ends[1], std::make_pair(847.0f, 285.0f));
  EXPECT_EQ(ends[2], std::make_pair(97.0f, 285.0f));
}

TEST(AnimateDeal, SixCyclesLeaveTheWholeFansInFrontAndTheDeckHidden) {
  struct Case {
    float scale;
    int32_t right, left;  // the last cycle's fans
    int32_t firstRight;   // the first cycle's right fan
  } cases[] = {{1.0f, 359, 360, 365}, {kSmall, 379, 380, 385}};
  for (const Case& k : cases) {
    GameTable g(k.scale);
    g.NewHand();
    MainForm& t = g.Table();
    AnimateDeal(g.c, 0);
    EXPECT_TRUE(t.imgFaPai.Visible()) << "the deck stays during the deal";
    EXPECT_EQ(t.shanImage(1).GetPicture().resourceId, k.firstRight);
    EXPECT_EQ(t.shanImage(0).GetPicture().resourceId, k.firstRight + 1);
    for (int i = 0; i < 4; ++i) AnimateDeal(g.c, 2);
    EXPECT_EQ(t.shanImage(1).GetPicture().resourceId, k.firstRight - 3);
    AnimateDeal(g.c, 1);
    EXPECT_FALSE(t.imgFaPai.Visible());
    EXPECT_EQ(t.shanImage(1).GetPicture().resourceId, k.right);
    EXPECT_EQ(t.shanImage(0).GetPicture().resourceId, k.left);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(t.shanImage(i).Visible());
    EXPECT_TRUE(GameTable::InFront(t.shanImage(1)));
    EXPECT_EQ(t.shanImage(0).ZPosition(), t.shanImage(1).ZPosition() + 1) << "right behind the right fan";
    EXPECT_EQ(g.c.sound.played.size(), 6u) << "the deal sound every cycle";
    for (const auto& s : g.c.sound.played) EXPECT_EQ(s, u"/app\\..\\common\\pk\\sys010.wav");
  }
}

TEST(AnimateDeal, WithSoundsOffTheCardsFlyInSilence) {
  GameTable g;
  g.NewHand();
  g.c.sound.g_bSoundOn = 0;
  FlightLog log(g);
  AnimateDeal(g.c, 0);
  EXPECT_TRUE(g.c.sound.played.empty());
  EXPECT_EQ(log.moves, "dddrrrrrlllll");
}

// The exit dialog's leave path runs inside a flight. Its clear-table stops
// the timer under the waiting flight; the flight must still end.
TEST(AnimateDeal, LeavingInsideAFlightEndsTheDealWithTheFansHidden) {
  for (int at : {30, 130, 250}) {  // in the own, right and left flight of the first cycle
    GameTable g;
    g.NewHand();
    MainForm& t = g.Table();
    Timer leave(g.c.loop, at);
    leave.onTimer = [&] {
      leave.SetEnabled(false);
      g.c.loop.Post([&] {
        g.c.core.g_bLeaving = -1;
        g.c.game.g_bTableCleared = 0;
        DisconnectTable(g.c);
        ResetHandState(g.c.game);
        ClearTable(g.c);
      });
    };
    // Without an end to the flight the card never arrives: the watchdog
    // puts it past every line after a minute and the test fails.
    bool hung = false;
    Timer watchdog(g.c.loop, 60000);
    watchdog.onTimer = [&] {
      hung = true;
      watchdog.SetEnabled(false);
      t.trmMovePai.SetEnabled(false);
      t.imgCardMove.Move(-10000, 10000);
    };
    Frame deal = NewFrame(MSG_DEAL);
    deal[8] = 60, deal[9] = 1, deal[10] = 9, deal[11] = SUIT_HEART;
    deal[15] = 17;
    for (int j = 0; j < 17; ++j) FramePutU32LE(deal, 16 + 4 * j, static_cast<uint32_t>(MakeCardCode(8, 3 + j % 13, 0, j + 1)));
    DealCards(g.c, test::DecodedDeal(deal));
    EXPECT_FALSE(hung) << at;
    EXPECT_FALSE(leave.Enabled()) << at;
    EXPECT_FALSE(t.shanImage(0).Visible() || t.shanImage(1).Visible()) << at;
    EXPECT_EQ(g.VisibleOwnCards(), 0) << at;
    EXPECT_FALSE(t.trmMovePai.Enabled()) << at;
  }
}

}  // namespace
}  // namespace qv
