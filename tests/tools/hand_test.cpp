// One hand from the player's side, against the stand-in game server on
// loopback: the client started from a lobby line in this process, the server
// on the same loop playing tools/table-server/scripts/own_plays.txt, which checks
// every play the client sends byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "game/panel_forms.h"
#include "game/play_forms.h"
#include "game/seats.h"
#include "support/served_client.h"
#include "support/table_scripts.h"
#include "support/ui_driver.h"

namespace qv::tools {
namespace {

// The real clock, the server's log kept.
struct HandRun : test::ServedClient {
  explicit HandRun(const std::string& script)
      : ServedClient({.realClock = true, .script = ParseScript(script)}) {}
};

TEST(HandTest, ADealThreeTurnsAndEachPlayByteForByte) {
  HandRun run(ReadTableScript("own_plays.txt"));
  Client& c = *run.c;
  test::UiDriver ui{c.desktop};
  MainForm& t = c.forms.MainForm();

  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.BeginHand();

  // The deal, then the turn on a new lead: the wild straight 4-8.
  ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
  EXPECT_EQ(c.game.custom[0].cardCount, 17);
  EXPECT_EQ(c.game.g_iWildCard, MakeCardCode(SUIT_HEART, 9, CARD_KIND_WILD, 60));
  EXPECT_TRUE(t.imgDipai(0).Visible() && t.imgDipai(1).Visible());
  // The deal: the 17 own cards face up on the base line in rank order, the
  // whole fans beside the other seats, the deck gone.
  const SeatRecord& own = c.game.custom[0];
  for (int i = 0; i < 17; ++i) {
    const Image& card = t.cardImage0(own.cards[i].slot);
    EXPECT_TRUE(card.Visible()) << i;
    EXPECT_FLOAT_EQ(card.Top(), c.game.g_iCardTop) << i;
    EXPECT_EQ(card.GetPicture().resourceId, CardPicCode(own.cards[i].code)) << i;
    if (i > 0) {
      EXPECT_FALSE(RankBeats(CardRankOf(own.cards[i].code), CardRankOf(own.cards[i - 1].code))) << i;
    }
  }
  EXPECT_EQ(CardRankOf(own.cards[0].code), RANK_3) << "no jokers dealt: the 3 leads";
  EXPECT_EQ(t.shanImage(0).GetPicture().resourceId, 360);
  EXPECT_EQ(t.shanImage(1).GetPicture().resourceId, 359);
  EXPECT_TRUE(t.shanImage(0).Visible() && t.shanImage(1).Visible());
  EXPECT_FALSE(t.imgFaPai.Visible());
  run.RaiseCards({0x0B000401, 0x0C000502, 0x0D000704, 0x0E000808, 0x32010904});
  ASSERT_TRUE(ui.Click(t.Operation(0)));
  EXPECT_EQ(c.game.custom[0].cardCount, 12);

  // The next lead: 5, 6 and the wild 9 of spades read as 4-5-6 or 5-6-7.
  ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
  run.RaiseCards({0x15000501, 0x16000601, 0x33010908});
  ASSERT_TRUE(ui.Click(t.Pic1, vbRightButton));
  ASSERT_TRUE(c.forms.IsLoaded(u"frmSelect"));
  frmSelect& chooser = c.forms.frmSelect();
  ASSERT_EQ(chooser.lbSelect(1).Caption(), u"567");
  EXPECT_FALSE(t.Enabled());
  ASSERT_TRUE(ui.Click(chooser.lbSelect(1)));
  EXPECT_FALSE(c.forms.IsLoaded(u"frmSelect"));

  // A play lies on the table: a right click with nothing raised passes.
  ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
  ASSERT_TRUE(ui.Click(t.Pic1, vbRightButton));
  ASSERT_TRUE(run.RunUntil([&] { return run.server->Received().size() >= 4; })) << run.log.str();
  c.loop.RunFor(200);
  EXPECT_EQ(run.server->Failure(), "") << run.log.str();
  EXPECT_EQ(run.server->Received().size(), 4u) << run.log.str();

  // The hand and the controls after it.
  EXPECT_EQ(c.game.custom[0].cardCount, 9);
  EXPECT_TRUE(t.Enabled());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.Operation(i).Visible()) << i;
  EXPECT_FALSE(c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
  EXPECT_EQ(c.interaction.g_bRightClickPlay, 0);
  EXPECT_EQ(c.interaction.g_bAwaitingPlay, 0);
  EXPECT_FALSE(c.forms.IsLoaded(u"ChuPai") && c.forms.ChuPai().Visible());
  for (int i = 0; i < own.cardCount; ++i) {
    EXPECT_TRUE(t.cardImage0(own.cards[i].slot).Visible()) << i;
    EXPECT_FLOAT_EQ(t.cardImage0(own.cards[i].slot).Top(), c.game.g_iCardTop) << i;
    EXPECT_TRUE(t.cardImage0(own.cards[i].slot).Enabled()) << i;
  }
  // The last play is the one listed as shown.
  EXPECT_EQ(c.interaction.g_aShownCards[0][20], 3);
}

}  // namespace
}  // namespace qv::tools

namespace qv::tools {
namespace {

TEST(HandTest, AWholeHandEndsWithTheSheetsAndTheHistory) {
  HandRun run(ReadTableScript("whole_hand.txt"));
  Client& c = *run.c;
  test::UiDriver ui{c.desktop};
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  // The script seats the players itself, as a person running it by hand
  // sees them: the own seat (flag 2), bob on the left, carol on the right.
  ASSERT_TRUE(run.RunUntil([&] {
    return c.game.custom[0].seatFlag == 2 && c.game.custom[1].name == u"bob" && c.game.custom[2].name == u"carol";
  })) << run.log.str();
  // The sheet's players and the own coins, then the hand begun.
  c.dispatch.g_aSheetPlayers[0] = {u"alice", u"bob", u"carol"};
  c.dispatch.g_aSheetPlayers[1] = {u"1", u"2", u"3"};
  c.players.g_aPlayerInfo[0].coins = 1000;
  run.BeginHand();

  // bob's chain slides to its row left of the table's middle.
  ASSERT_TRUE(run.RunUntil([&] { return c.game.g_aRevealCount[0] == 3; })) << run.log.str();
  for (int j = 0; j < 3; ++j) {
    const Image& card = t.cardImage1(c.game.custom[1].cards[j].slot);
    EXPECT_TRUE(card.Visible()) << j;
    EXPECT_FLOAT_EQ(card.Top(), 320) << j;
    EXPECT_NEAR(card.Left(), 220 + 40 - (0.11 * 3 + 0.39) * 80 + 0.22 * 80 * j, 1e-3) << j;
  }
  ASSERT_TRUE(run.RunUntil([&] { return c.dispatch.g_iHandCount == 1; })) << run.log.str();
  // The plays on the way: the chain with its wild card, the bomb, the cards taken.
  EXPECT_EQ(c.game.custom[1].cardCount, 0) << "counted off, then settled";
  EXPECT_EQ(c.game.g_aRevealCount[0], 3);
  EXPECT_EQ(c.game.g_aRevealCount[1], 4);
  EXPECT_EQ(c.game.g_vLastPlayType, HAND_BOMB);
  // Laid open after the played three, in rank order: the 3 first, then the 2.
  EXPECT_EQ(c.game.custom[1].cards[3].code, static_cast<CardCode>(0x5D000308));
  EXPECT_EQ(c.game.custom[1].cards[4].code, static_cast<CardCode>(0x55000F01));
  EXPECT_FLOAT_EQ(t.cardImage1(c.game.custom[1].cards[3].slot).Left(),
                  static_cast<float>(220 - (14 * 0.11 + 0.39) * 80));
  EXPECT_EQ(c.game.g_iNextCardImage, 19);

  // The sheets, the hero rows, the labels and the countdown.
  Score& score = c.forms.Score();
  EXPECT_TRUE(score.Visible());
  EXPECT_EQ(score.State(0).List(0), u"房间底金：100金币");
  EXPECT_EQ(score.State(0).List(score.State(0).ListCount() - 1), u"最终分：180金币");
  EXPECT_EQ(score.State(4).Items(), std::vector<std::u16string>{u"  最终分：180金币"});
  EXPECT_EQ(score.ID(2).Caption(), u"carol");
  Hero& hero = c.forms.Hero();
  EXPECT_EQ(hero.Num.Items(), std::vector<std::u16string>{u"        1"});
  EXPECT_EQ(hero.Grade(1).Items(), std::vector<std::u16string>{u"    -100金币"});
  EXPECT_EQ(t.Level(0).Caption(), u"第五级");
  EXPECT_EQ(t.Cash(0).Caption(), u"1180金币");
  EXPECT_TRUE(c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
  EXPECT_TRUE(t.Number.Visible());

  // The history file holds the section; a double-click loads it back.
  std::ifstream in(run.tmp / "app/info.dravik", std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_NE(file.str().find("[juNum:1]"), std::string::npos);
  EXPECT_NE(file.str().find("name( 2 )=carol"), std::string::npos);
  for (int j : {0, 1, 2, 4, 5, 6}) score.State(j).Clear();
  score.Hide();
  hero.Show();
  ASSERT_TRUE(ui.DblClickItem(hero.Num, 0));
  EXPECT_TRUE(score.Visible());
  EXPECT_EQ(score.State(0).List(0), u"房间底金：100金币");
  EXPECT_EQ(score.State(4).Items(), std::vector<std::u16string>{u"最终分：180金币"}) << "trimmed on the way back";
  EXPECT_EQ(run.server->Failure(), "");
}

}  // namespace
}  // namespace qv::tools
