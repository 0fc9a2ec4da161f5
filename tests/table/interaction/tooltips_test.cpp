#include <gtest/gtest.h>

#include <string>

#include "game/panel_forms.h"
#include "table/interaction/tooltips.h"
#include "tests/table/interaction/hand_fixture.h"

namespace qv {
namespace {

using test::HandTable;
using test::kSmall;

PlayerInfo Bob() {
  PlayerInfo p;
  p.nickname = u"小鲍";
  p.gender = 1;
  p.location = u"北京";
  p.score = 1234;
  p.credit = -12.5;
  p.loginCount = 77;
  p.dropCount = 0;
  p.wins = 40000;
  p.losses = 3;
  return p;
}

TEST(PlayerCard, PlacementBySeatAndScaleAndItsValues) {
  struct Case {
    int16_t seat;
    float scale;
    double left, top;
  } cases[] = {
      // Table window at (600, 450), 15601.25 x 11940 twips; Pic1 at (90, 300).
      // Q = CInt(31202.5) \ 3 = 31202 \ 3 = 10400.
      {0, 1.0f, 90 + 600, 11940 * 0.42 + 300 + 450},
      {0, kSmall, 90 + 600, 11940 * 0.3 + 300 + 450},
      {1, 1.0f, 90 + 600, 11940 * 0.11 + 300 + 450},
      {1, kSmall, 90 + 600, 11940 * 0.11 + 300 + 450},
      {2, 1.0f, 90 + 10400 + 600 + 1800, 11940 * 0.11 + 300 + 450},
      {2, kSmall, 90 + 10400 + 600 + 703.125, 11940 * 0.11 + 300 + 450},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.seat) + " at " + std::to_string(k.scale));
    HandTable g(k.scale);
    MainForm& t = g.Table();
    t.Move(600, 450, 15601.25f, 11940);
    t.Pic1.Move(90, 300);
    g.c.players.g_aPlayerInfo[k.seat] = Bob();
    ASSERT_TRUE(g.ui.MoveOver(t.Nid(k.seat), 15, 15));
    Information& card = g.c.forms.Information();
    ASSERT_TRUE(card.Visible());
    EXPECT_FLOAT_EQ(card.Left(), static_cast<float>(k.left));
    EXPECT_FLOAT_EQ(card.Top(), static_cast<float>(k.top));
    const char16_t* values[9] = {u"小鲍", u"男", u"北京", u"1234", u"-12.5", u"77", u"0", u"40000", u"3"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(card.Inf(i).Caption(), values[i]) << i;
  }
}

TEST(PlayerCard, EveryLabelOfASeatOpensItAndAnOpenCardStays) {
  HandTable g;
  MainForm& t = g.Table();
  g.c.players.g_aPlayerInfo[1] = Bob();
  g.c.players.g_aPlayerInfo[2] = Bob();
  g.c.players.g_aPlayerInfo[2].gender = 0;
  g.c.players.g_aPlayerInfo[2].nickname = u"carol";
  Information& card = g.c.forms.Information();
  for (Control* c : std::initializer_list<Control*>{&t.Tou(1), &t.Nid(1), &t.Cash(1), &t.Level(1)}) {
    c->SetVisible(true);
    ASSERT_TRUE(g.ui.MoveOver(*c, 15, 15));
    EXPECT_TRUE(card.Visible()) << TextToUtf8(c->DisplayName());
    EXPECT_EQ(card.Inf(0).Caption(), u"小鲍");
    const float left = card.Left();
    ASSERT_TRUE(g.ui.MoveOver(t.Level(2), 15, 15));
    EXPECT_EQ(card.Inf(0).Caption(), u"小鲍") << "an open card is not changed";
    EXPECT_EQ(card.Left(), left);
    ASSERT_TRUE(g.ui.MoveOver(t.Pic1, 15, 15));
    EXPECT_FALSE(card.Visible());
  }
  ASSERT_TRUE(g.ui.MoveOver(t.Cash(2), 15, 15));
  EXPECT_EQ(card.Inf(0).Caption(), u"carol");
  EXPECT_EQ(card.Inf(1).Caption(), u"女");
}

TEST(PlayerCard, AnEmptySeatOpensNothing) {
  HandTable g;
  ASSERT_TRUE(g.ui.MoveOver(g.Table().Nid(1), 15, 15));
  EXPECT_FALSE(g.c.forms.Information().Visible());
}

TEST(Tooltips, TheWealthMultipleOnBothControls) {
  for (int which = 0; which < 2; ++which) {
    HandTable g;
    MainForm& t = g.Table();
    t.Imgwealth.SetVisible(true);
    t.lbwealth.SetVisible(true);
    t.lbwealth.SetCaption(u"3");
    t.Imgwealth.SetToolTipText(u"before");
    t.lbwealth.SetToolTipText(u"before");
    Control& over = which == 0 ? static_cast<Control&>(t.Imgwealth) : t.lbwealth;
    ASSERT_TRUE(g.ui.MoveOver(over, 15, 15));
    EXPECT_EQ(t.Imgwealth.ToolTipText(), u"before") << "no multiple: unchanged";
    EXPECT_EQ(t.lbwealth.ToolTipText(), u"before");
    g.c.dispatch.isWealthMutiple = 2;
    ASSERT_TRUE(g.ui.MoveOver(over, 15, 15));
    EXPECT_EQ(t.Imgwealth.ToolTipText(), u"财富加倍 ×3");
    EXPECT_EQ(t.lbwealth.ToolTipText(), u"财富加倍 ×3");
  }
}

TEST(Tooltips, TheBankHighlightLoadsOncePerHover) {
  HandTable g;
  MainForm& t = g.Table();
  ASSERT_TRUE(g.ui.MoveOver(t.Bank, 15, 15));
  EXPECT_EQ(t.Bank.GetPicture().resourceId, 601);
  t.Bank.SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
  ASSERT_TRUE(g.ui.MoveOver(t.Bank, 45, 15));
  ASSERT_TRUE(g.ui.MoveOver(t.Bank, 15, 15));
  EXPECT_EQ(t.Bank.GetPicture().designName, u"sentinel") << "not loaded again";
  ASSERT_TRUE(g.ui.MoveOver(t.Pic1, 15, 15));
  EXPECT_EQ(t.Bank.GetPicture().resourceId, 600);
  ASSERT_TRUE(g.ui.MoveOver(t.Bank, 15, 15));
  EXPECT_EQ(t.Bank.GetPicture().resourceId, 601);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(SmallTimers, TheSeatChangeCaptionCyclesEveryThreeHundredMilliseconds) {
  test::HandTable g;
  MainForm& t = g.Table();
  DispatchState& d = g.c.dispatch;
  d.g_aShuffleCaptions = {u"正在随机换座中..", u"正在随机换座中...", u"正在随机换座中....", u"正在随机换座中....."};
  d.g_bShuffleRequested = d.g_bShuffleAllowed = -1;
  g.c.interaction.g_aAnNiuState[2] = 0;
  ASSERT_TRUE(g.ui.Click(t.AnNiu(2)));
  ASSERT_TRUE(t.TimerShuffle.Enabled());
  const char16_t* seen[] = {u"正在随机换座中..", u"正在随机换座中...", u"正在随机换座中....", u"正在随机换座中.....",
                            u"正在随机换座中.."};
  for (const char16_t* caption : seen) {
    g.ui.Advance(300);
    EXPECT_EQ(t.LblShuffle.Caption(), caption);
  }
  EXPECT_EQ(d.g_iShuffleCaption, 1);
}

}  // namespace
}  // namespace qv
