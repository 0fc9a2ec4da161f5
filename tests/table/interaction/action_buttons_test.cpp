#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/main_form.h"
#include "game/messages.h"
#include "game/play_forms.h"
#include "table/interaction/action_buttons.h"
#include "table/interaction/play_buttons.h"
#include "tests/table/interaction/hand_fixture.h"

namespace qv {
namespace {

using test::HandTable;
using test::kOwnFlag;
using test::kSmall;

Frame PassFrame() {
  Frame f{};
  f[3] = MSG_PLAY_CARDS, f[6] = kOwnFlag, f[15] = PLAY_ACTION_PASS;
  return f;
}

// The turn with a single on the table, and one card raised and one lifted
// by the hover before the turn came.
struct TurnTable : HandTable {
  explicit TurnTable(int tableRank) {
    ui.MoveOver(Card(3), 150, 450);
    GiveTurn(tableRank == 0);
    if (tableRank != 0) TableHolds(HAND_SINGLE, {tableRank});
    ui.Click(Card(0));
    c.sound.played.clear();
    c.core.g_iIdleTurns = 4;
  }
};

TEST(ActionButtons, HintRaisesTheCandidatesInTurn) {
  TurnTable g(5);
  ASSERT_EQ(g.Row(), "R..l.");
  const char* rows[] = {"..R..", ".R...", "R....", "..R.."};  // 6, 8, 9 in a hand 9 8 6 4 4
  for (const char* row : rows) {
    ASSERT_TRUE(g.ui.Click(g.Table().Operation(1)));
    EXPECT_EQ(g.Row(), row) << "every press lowers first, the lifted card too";
    EXPECT_EQ(g.c.interaction.g_iRaisedCount, 1);
  }
  EXPECT_EQ(g.c.game.g_iHintCount, 3);
  EXPECT_TRUE(g.QueuedFrames().empty());
  EXPECT_EQ(g.Sounds(), std::vector<std::string>(4, "sys110.wav"));
  EXPECT_EQ(g.c.core.g_iIdleTurns, 0);
}

TEST(ActionButtons, HintRaisesAPairAndCountsIt) {
  HandTable g(1.0f, test::Cards({4, 6, 6, 8, 9}));
  g.GiveTurn(false);
  g.TableHolds(HAND_PAIR, {5, 5});
  ASSERT_TRUE(g.ui.Click(g.Table().Operation(1)));
  EXPECT_EQ(g.Row(), "..RR.");  // the 6s of 9 8 6 6 4
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 2);
}

TEST(ActionButtons, HintWithNothingToPlayPasses) {
  TurnTable g(17);
  MainForm& t = g.Table();
  g.c.forms.ChuPai().Show();
  ASSERT_TRUE(g.ui.Click(t.Operation(1)));
  ASSERT_EQ(g.QueuedFrames().size(), 1u);
  EXPECT_EQ(g.QueuedFrames()[0], PassFrame());
  EXPECT_EQ(g.Row(), ".....");
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 0);
  EXPECT_EQ(g.c.interaction.g_bAwaitingPlay, 0);
  EXPECT_FALSE(g.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
  EXPECT_FALSE(t.Number.Visible() || t.Time_Img.Visible());
  const int normal[3] = {178, 181, 184};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(t.Operation(i).Visible() || t.Operation(i).Enabled()) << i;
    EXPECT_EQ(t.Operation(i).GetPicture().resourceId, normal[i]) << i;
  }
  EXPECT_FALSE(g.c.forms.ChuPai().Visible());
  EXPECT_EQ(g.Sounds(), std::vector<std::string>{"sys110.wav"}) << "the hint's sound, not the pass's";
}

TEST(ActionButtons, HintAndPassOnALeadOnlyPlayTheirSound) {
  for (auto [index, sound] : {std::pair{1, "sys110.wav"}, std::pair{2, "sys080.wav"}}) {
    SCOPED_TRACE(index);
    TurnTable g(0);
    g.Table().Operation(index).SetVisible(true);
    g.Table().Operation(index).SetEnabled(true);
    ASSERT_TRUE(g.ui.Click(g.Table().Operation(index)));
    EXPECT_EQ(g.Row(), "R..l.");
    EXPECT_TRUE(g.QueuedFrames().empty());
    EXPECT_EQ(g.Sounds(), std::vector<std::string>{sound});
    EXPECT_TRUE(g.Table().Operation(0).Visible());
    EXPECT_EQ(g.c.core.g_iIdleTurns, 0);
  }
}

TEST(ActionButtons, PassLowersThenSends) {
  TurnTable g(5);
  MainForm& t = g.Table();
  t.Operation(2).SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
  ASSERT_TRUE(g.ui.Click(t.Operation(2)));
  ASSERT_EQ(g.QueuedFrames().size(), 1u);
  EXPECT_EQ(g.QueuedFrames()[0], PassFrame());
  EXPECT_EQ(g.Row(), ".....");
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 0);
  EXPECT_EQ(g.c.interaction.g_bAwaitingPlay, 0);
  EXPECT_FALSE(g.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.Operation(i).Visible() || t.Operation(i).Enabled()) << i;
  EXPECT_EQ(t.Operation(2).GetPicture().resourceId, 184);
  EXPECT_EQ(g.Sounds(), std::vector<std::string>{"sys080.wav"});
}

TEST(ActionButtons, TurnButtonsNeedTheTurnAndAllNeedTheLogin) {
  struct Case {
    const char* label;
    int16_t index;
    bool turn, loggedIn, acts;
  } cases[] = {
      {"hint without the turn", 1, false, true, false},
      {"pass without the turn", 2, false, true, false},
      {"restore without the turn", 5, false, true, true},
      {"restore logged out", 5, true, false, false},
      {"hint logged out", 1, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    TurnTable g(5);
    MainForm& t = g.Table();
    g.c.interaction.g_bMyTurn = k.turn ? -1 : 0;
    g.c.sched.g_bCountdownsOn = k.loggedIn ? -1 : 0;
    g.c.forms.ChuPai().Show();
    t.Operation(k.index).SetVisible(true);
    t.Operation(k.index).SetEnabled(true);
    ASSERT_TRUE(g.ui.Click(t.Operation(k.index)));
    EXPECT_EQ(g.Row() != "R..l.", k.acts);
    EXPECT_TRUE(g.QueuedFrames().empty());
    EXPECT_FALSE(g.c.forms.ChuPai().Visible()) << "every click hides the notice";
  }
}

TEST(ActionButtons, RestoreLowersEveryLiftedCard) {
  TurnTable g(5);
  MainForm& t = g.Table();
  t.Operation(5).SetVisible(true);
  t.Operation(5).SetEnabled(true);
  ASSERT_TRUE(g.ui.Click(g.Card(2)));
  ASSERT_TRUE(g.ui.Click(t.Operation(5)));
  EXPECT_EQ(g.Row(), ".....");
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 0);
  g.c.interaction.g_iRaisedCount = 3;
  ASSERT_TRUE(g.ui.Click(t.Operation(5)));
  EXPECT_EQ(g.Row(), ".....");
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 0);
}

TEST(ActionButtons, SortSwitchesTheOrderOnlyDuringAGame) {
  HandTable g;
  MainForm& t = g.Table();
  t.Operation(3).SetVisible(true);
  t.Operation(3).SetEnabled(true);
  g.c.game.g_bGameRunning = -1;
  ASSERT_TRUE(g.ui.Click(t.Operation(3)));
  EXPECT_EQ(g.c.interaction.g_bSortByRank, 0);
  ASSERT_TRUE(g.ui.Click(t.Operation(3)));
  EXPECT_EQ(g.c.interaction.g_bSortByRank, -1);
  g.c.game.g_bGameRunning = 0;
  ASSERT_TRUE(g.ui.Click(t.Operation(3)));
  EXPECT_EQ(g.c.interaction.g_bSortByRank, -1);
}

TEST(ActionButtons, AHighlightLoadsOncePerHover) {
  for (float scale : {1.0f, test::kSmall}) {
    HandTable g(scale);
    MainForm& t = g.Table();
    const int highlight[6] = {179, 182, 185, 188, 190, 192};
    for (int i = 0; i < 6; ++i) {
      t.Operation(i).SetVisible(true);
      t.Operation(i).SetEnabled(true);
      ASSERT_TRUE(g.ui.MoveOver(t.Operation(i), 15, 15));
      EXPECT_EQ(t.Operation(i).GetPicture().resourceId, highlight[i] + (scale == 1.0f ? 0 : 300)) << i;
      t.Operation(i).SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
      ASSERT_TRUE(g.ui.MoveOver(t.Operation(i), 30, 15));
      EXPECT_EQ(t.Operation(i).GetPicture().designName, u"sentinel") << i;
    }
    ASSERT_TRUE(g.ui.MoveOver(t.Pic1, 15, 15));
    ASSERT_TRUE(g.ui.MoveOver(t.Operation(4), 15, 15));
    EXPECT_EQ(t.Operation(4).GetPicture().resourceId, 190 + (scale == 1.0f ? 0 : 300)) << "again after the table";
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(ActionButtons, PreviousPlaysShowForThreeSeconds) {
  test::HandTable g;
  MainForm& t = g.Table();
  t.Operation(4).SetVisible(true);
  t.Operation(4).SetEnabled(true);
  g.c.game.g_bGameRunning = -1;
  g.c.interaction.g_bPlaysShown = -1;
  ASSERT_TRUE(g.ui.Click(t.Operation(4)));
  EXPECT_EQ(g.c.interaction.g_bPlaysShown, 0);
  EXPECT_TRUE(t.Timerformer.Enabled());
  g.ui.Advance(3000);
  EXPECT_EQ(g.c.interaction.g_bPlaysShown, -1);

  g.c.game.g_bGameRunning = 0;
  ASSERT_TRUE(g.ui.Click(t.Operation(4)));
  EXPECT_EQ(g.c.interaction.g_bPlaysShown, -1) << "only during a game";
}

// The rows start at 400 design pixels; the three-button row is spaced by the
// play button's width, the two-button rows by the pass button's. The widths
// differ here so that a row spaced by the wrong button shows.
TEST(ActionButtons, TheRowsStandByTheirButtonsWidthsAtBothScales) {
  constexpr float kPlayWidth = 50, kPassWidth = 20;
  struct Case {
    const char* label;
    std::function<void(Client&)> place;
    std::function<Image&(MainForm&)> button;
    float fromStart;  // pixels after the row's start
  } cases[] = {
      {"turn: play", [](Client& c) { PlaceTurnButtons(c, false); }, [](MainForm& t) -> Image& { return t.Operation(0); },
       0},
      {"turn: hint", [](Client& c) { PlaceTurnButtons(c, false); }, [](MainForm& t) -> Image& { return t.Operation(1); },
       1.3f * kPlayWidth},
      {"turn: pass", [](Client& c) { PlaceTurnButtons(c, false); }, [](MainForm& t) -> Image& { return t.Operation(2); },
       2.6f * kPlayWidth},
      {"lead: play", [](Client& c) { PlaceTurnButtons(c, true); }, [](MainForm& t) -> Image& { return t.Operation(0); },
       0.5f * kPassWidth},
      {"lead: hint", [](Client& c) { PlaceTurnButtons(c, true); }, [](MainForm& t) -> Image& { return t.Operation(1); },
       2.1f * kPassWidth},
      {"bid: call", [](Client& c) { PlaceBidButtons(c, 0); }, [](MainForm& t) -> Image& { return t.btnJiaofen(0); },
       0.5f * kPassWidth},
      {"bid: kick", [](Client& c) { PlaceBidButtons(c, 2); }, [](MainForm& t) -> Image& { return t.btnJiaofen(2); },
       0.5f * kPassWidth},
      {"bid: decline", [](Client& c) { PlaceBidButtons(c, 1); }, [](MainForm& t) -> Image& { return t.btnJiaofen(3); },
       2.1f * kPassWidth},
  };
  for (float scale : {1.0f, kSmall}) {
    HandTable g(scale);
    MainForm& t = g.Table();
    t.Operation(0).SetWidth(kPlayWidth);
    t.Operation(1).SetWidth(9);
    t.Operation(2).SetWidth(kPassWidth);
    for (const Case& k : cases) {
      k.place(g.c);
      EXPECT_FLOAT_EQ(k.button(t).Left(), 400 * scale + k.fromStart) << k.label << " at " << scale;
    }
  }
}

TEST(ActionButtons, ALeadAndABidWithoutAnOfferLeaveTheOtherButtonsWhereTheyStand) {
  HandTable g;
  MainForm& t = g.Table();
  t.Operation(2).SetLeft(7);
  for (int i = 0; i < 3; ++i) t.btnJiaofen(i).SetLeft(static_cast<float>(11 + i));
  PlaceTurnButtons(g.c, true);
  PlaceBidButtons(g.c, 3);
  PlaceBidButtons(g.c, -1);
  EXPECT_FLOAT_EQ(t.Operation(2).Left(), 7) << "the pass button of a lead";
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(t.btnJiaofen(i).Left(), static_cast<float>(11 + i)) << i;
}

}  // namespace
}  // namespace qv
