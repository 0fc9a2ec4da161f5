#include "game/settlement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/main_tick.h"
#include "dispatch/dispatcher.h"
#include "game/panel_forms.h"
#include "support/print.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/table_fixture.h"
#include "tests/game/seat_flags.h"

namespace qv {
namespace {

using test::Card;
using test::GameTable;
using Lines = std::vector<std::u16string>;

using test::kOwn, test::kLeft, test::kRight;

struct Entry {
  uint8_t seat;
  double subtotal, final;
  uint8_t level = 0, cap = 0, doubled = 0;
};

Frame Settlement(std::vector<Entry> entries, uint8_t unit = 1, uint8_t call = 0, uint32_t stake = 100) {
  Frame f = NewFrame(MSG_SETTLEMENT);
  FramePutU32BE(f, 8, stake);
  f[15] = unit;
  f[251] = 10;
  f[255] = call;
  // The hands laid open: real cards (a code that names no card picture
  // minimises the table).
  for (int j = 0; j < 40; ++j) FramePutU32LE(f, 16 + 4 * j, static_cast<uint32_t>(MakeCardCode(8, 4 + j % 10, 0, 60 + j)));
  for (int k = 0; k < 3; ++k) {
    const Entry& e = entries[k];
    f[184 + k] = e.seat;
    auto amount = [&](int signAt, int at, double v) {
      f[signAt] = v < 0 ? 0 : 1;
      uint64_t m = static_cast<uint64_t>(v < 0 ? -v : v);
      for (int i = 0; i < 8; ++i) f[at + i] = static_cast<uint8_t>(m >> (8 * i));
    };
    amount(188 + k, 192 + 8 * k, e.subtotal);
    amount(216 + k, 220 + 8 * k, e.final);
    f[244 + k] = e.level;
    f[248 + k] = e.cap;
    f[252 + k] = e.doubled;
  }
  return f;
}

struct SettleTable : GameTable {
  SettleTable() {
    NewHand();
    c.process.SetAppPath(tmp);
    c.game.custom[0].seatFlag = kOwn;
    c.dispatch.g_aInitialCoins = {1000, 500, 800};
    c.dispatch.g_sWealthMultiple = u"1";
    c.dispatch.g_sFeeText = u"服务费";
    c.dispatch.g_aSheetPlayers[0] = {u"甲", u"乙", u"丙"};
    c.dispatch.g_aSheetPlayers[1] = {u"3", u"", u"25"};
    for (int s = 0; s < 3; ++s) c.game.custom[s].cardCount = 5;
  }
  ~SettleTable() { std::system(("rm -rf '" + tmp + "'").c_str()); }
  void Settle(const Frame& f) {
    Frame copy = f;
    DispatchFrame(c, copy);
  }
  Lines Sheet(int list) { return c.forms.Score().State(list).Items(); }
  std::string tmp = [] {
    std::string p = testing::TempDir() + "settle_XXXXXX";
    return std::string(mkdtemp(p.data()));
  }();
};

const std::vector<Entry> kPlain = {{kOwn, 200, 180, 0, 0, 1}, {kLeft, -100, -100, 0, 1, 1}, {kRight, -100, -100}};

TEST(ShowSettlement, APlainHandWithTheLandlordCallGrabAndKickLines) {
  SettleTable g;
  g.c.game.custom[0].isLandlord = -1;
  g.Settle(Settlement(kPlain));
  EXPECT_EQ(g.Sheet(0), (Lines{u"房间底金：100金币", u"初始：1000金币", u"     庄家", u"", u"     叫：  ×2", u"     抢：  ×2",
                               u"     踢：  ×2", u"", u"总分：200金币", u"", u"服务费10%", u"最终分：180金币"}));
  EXPECT_EQ(g.Sheet(1), (Lines{u"房间底金：100金币", u"初始：500金币", u"", u"", u"     叫：  ×2", u"     抢：  ×2",
                               u"     踢：  ×2", u"", u"总分：-100金币", u"     封  顶", u"", u"最终分：-100金币"}));
  EXPECT_EQ(g.Sheet(4), (Lines{u"  最终分：180金币"}));
  EXPECT_EQ(g.Sheet(6), (Lines{u"  最终分：-100金币"}));
  Client& c = g.c;
  EXPECT_EQ(c.players.g_aPlayerInfo[0].coins, 1180);
  EXPECT_EQ(c.players.g_aPlayerInfo[1].coins, 400);
  EXPECT_EQ(c.players.g_aPlayerInfo[0].wins, 1);
  EXPECT_EQ(c.players.g_aPlayerInfo[1].losses, 1);
  EXPECT_EQ(c.players.g_aPlayerInfo[1].score, 1) << "a negative score becomes 1";
  EXPECT_EQ(g.Table().Cash(1).Caption(), u"400金币");
  EXPECT_EQ(c.forms.Hero().Grade(0).Items(), (Lines{u"     180金币"}));
  EXPECT_EQ(c.forms.Hero().sunScore(2).Caption(), u"-100");
  EXPECT_EQ(c.game.g_aTotalScore[0], 180);
  // The ticker, the countdown and the state of the game.
  MainForm& t = g.Table();
  EXPECT_EQ(t.Sysmsg(0).Items(), (Lines{u"请点击【继续】按钮继续游戏！"}));
  EXPECT_EQ(t.Sysmsg(1).Items(), (Lines{u"游戏将在15秒内开始"}));
  EXPECT_TRUE(c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
  EXPECT_EQ(c.core.g_iCountdown, 15);
  EXPECT_EQ(t.Number.Caption(), u"15");
  EXPECT_TRUE(t.Number.Visible() && t.Time_Img.Visible());
  EXPECT_EQ(c.sched.g_bHoldMsg21, 0);
  EXPECT_EQ(c.game.g_bTableCleared, 0);
  EXPECT_EQ(c.props.g_iSettlementStage, 2);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(c.game.custom[s].cardCount, 0);
  // The score window, centred 450 twips low on the full table.
  Score& score = c.forms.Score();
  EXPECT_TRUE(score.Visible());
  EXPECT_EQ(score.ID(1).Caption(), u"乙");
  EXPECT_EQ(score.Tou(0).GetPicture().resourceId, 243);
  EXPECT_TRUE(score.Tou(2).GetPicture().IsNothing()) << "an avatar number outside 0..19 is ignored";
  EXPECT_FLOAT_EQ(score.Top(), t.Top() + (t.Height() - score.Height()) / 2 + 450);
}

TEST(ShowSettlement, SheetsUnderTheirConditions) {
  struct Case {
    const char* label;
    std::function<void(SettleTable&)> setUp;
    std::vector<Entry> entries;
    uint8_t unit, call;
    int list;
    Lines sheet;
  } cases[] = {
      {"a wealth multiple of 2, subtotal -150",
       [](SettleTable& g) {
         g.c.dispatch.isWealthMutiple = 1;
         g.c.dispatch.g_sWealthMultiple = u"2";
       },
       {{kOwn, -150, -300}, {kLeft, 100, 100}, {kRight, 50, 50}}, 1, 1, 0,
       {u"房间底金：100金币", u"初始：1000金币", u"", u"", u"小计:-150金币", u"财富加倍 ×2", u"", u"总分：-300金币", u"", u"",
        u"最终分：-300金币"}},
      {"no deal before: an empty multiple does not apply",
       [](SettleTable& g) {
         g.c.dispatch.isWealthMutiple = 3;
         g.c.dispatch.g_sWealthMultiple = u"";
       },
       {{kOwn, -150, -150}, {kLeft, 100, 100}, {kRight, 50, 50}}, 1, 1, 0,
       {u"房间底金：100金币", u"初始：1000金币", u"", u"", u"", u"总分：-150金币", u"", u"", u"最终分：-150金币"}},
      {"extra items with colours: the column",
       [](SettleTable& g) {
         g.c.props.g_aSeatExtraLines[1] = u"a00000255|b00065280";
         g.c.props.g_aSeatExtraValue[1] = 50;
       },
       {{kOwn, 0, 0}, {kLeft, 100, 100}, {kRight, -100, -100}}, 1, 1, 1,
       {u"房间底金：100金币", u"初始：500金币", u"a", u"b", u"", u"", u"", u"", u"总分：100金币", u"", u"服务费10%",
        u"最终分：150金币"}},
      {"extra items: the other columns get four empty lines",
       [](SettleTable& g) { g.c.props.g_aSeatExtraLines[1] = u"a00000255|b00065280"; },
       {{kOwn, 0, 0}, {kLeft, 100, 100}, {kRight, -100, -100}}, 1, 1, 2,
       {u"房间底金：100金币", u"初始：800金币", u"", u"", u"", u"", u"", u"", u"总分：-100金币", u"", u"",
        u"最终分：-100金币"}},
      {"an item that is not a number loses its 8 characters", [](SettleTable& g) { g.c.props.g_aSeatExtraLines[0] = u"奖励xxxxyyyy"; },
       {{kOwn, 0, 0}, {kLeft, 100, 100}, {kRight, -100, -100}}, 1, 1, 0,
       {u"房间底金：100金币", u"初始：1000金币", u"奖励", u"", u"", u"", u"", u"总分：0金币", u"", u"", u"最终分：0金币"}},
      {"gold bars and the fee text alone", [](SettleTable& g) { g.c.dispatch.g_iFeeTextOnly = 1; },
       {{kOwn, 30, 30, 0, 2}, {kLeft, 100, 100}, {kRight, -130, -130}}, 2, 1, 0,
       {u"房间底金：100金币", u"初始：1000金币", u"", u"", u"", u"总分：30金条", u"     金币封顶", u"服务费", u"最终分：30金条"}},
  };
  for (const Case& k : cases) {
    SettleTable g;
    k.setUp(g);
    g.Settle(Settlement(k.entries, k.unit, k.call));
    EXPECT_EQ(g.Sheet(k.list), k.sheet) << k.label;
  }
  // The colours of the extra items: the last number in range wins; others stay black.
  SettleTable g;
  g.c.props.g_aSeatExtraLines[1] = u"a00000255|b00065280|c99999999";
  g.c.props.g_aChestSeatText[0][1] = u"x";
  g.Settle(Settlement({{kOwn, 0, 0}, {kLeft, 100, 100}, {kRight, -100, -100}}, 1, 1));
  EXPECT_EQ(g.c.forms.Score().State(1).ForeColor(), 65280u);
  EXPECT_EQ(g.c.forms.Score().State(0).ForeColor(), 0u);
  EXPECT_TRUE(g.c.props.g_aSeatExtraLines[1].empty());
  EXPECT_TRUE(g.c.props.g_aChestSeatText[0][1].empty());
}

TEST(ShowSettlement, PlayerRecordsFromTheFinalAmountAndTheSubtotal) {
  // Coins and score follow the final amount; a win or a loss follows the
  // subtotal. The left seat starts with 500 coins.
  struct Case {
    const char* label;
    double subtotal, final;
    int32_t coins, wins, losses, score;
  } cases[] = {
      {"a loss of more than it holds: no coins, not fewer", -600, -600, 0, 0, 1, 1},
      {"a positive subtotal and a negative final amount: a win", 40, -60, 440, 1, 0, 1},
      {"a negative subtotal and a positive final amount: a loss", -40, 60, 560, 0, 1, 60},
      {"a subtotal of 0: neither", 0, 30, 530, 0, 0, 30},
  };
  for (const Case& k : cases) {
    SettleTable g;
    g.Settle(Settlement({{kOwn, 100, 100}, {kLeft, k.subtotal, k.final}, {kRight, -100, -100}}));
    const PlayerInfo& left = g.c.players.g_aPlayerInfo[1];
    EXPECT_EQ(left.coins, k.coins) << k.label;
    EXPECT_EQ(left.wins, k.wins) << k.label;
    EXPECT_EQ(left.losses, k.losses) << k.label;
    EXPECT_EQ(left.score, k.score) << k.label;
  }
}

TEST(ShowSettlement, UnitsLevelsAndTheHeroRows) {
  SettleTable g;
  MainForm& t = g.Table();
  t.Level(1).SetCaption(u"old");
  t.Level(2).SetCaption(u"old");
  g.Settle(Settlement({{kOwn, 30, 30, 40}, {kLeft, 100, 100, 41}, {kRight, -130, -130, 0}}, 2, 1));
  EXPECT_EQ(t.Level(0).Caption(), u"第四十级");
  EXPECT_EQ(t.Level(1).Caption(), u"old");
  EXPECT_EQ(t.Level(2).Caption(), u"old");
  EXPECT_EQ(t.Cash(0).Caption(), u"1030金条");
  EXPECT_EQ(g.Sheet(4), (Lines{u"  最终分：30金条"}));
  EXPECT_EQ(g.c.forms.Hero().Grade(0).Items(), (Lines{u"      30金条"}));
  g.Settle(Settlement(kPlain));
  EXPECT_EQ(g.c.forms.Hero().Num.Items(), (Lines{u"        1", u"        2"}));
  EXPECT_EQ(g.c.forms.Hero().sunScore(0).Caption(), u"210");
  EXPECT_EQ(LevelName(1), u"第一级");
  EXPECT_EQ(LevelName(10), u"第十级");
  EXPECT_EQ(LevelName(11), u"第十一级");
  EXPECT_EQ(LevelName(20), u"第二十级");
  EXPECT_EQ(LevelName(39), u"第三十九级");
}

TEST(ShowSettlement, RevealedHandsSpectatorsAndTheFastBid) {
  {
    SettleTable g;  // the own seat named: nothing revealed
    Frame f = Settlement(kPlain);
    f[176] = kOwn, f[177] = kOwn;
    FramePutU32LE(f, 16, static_cast<uint32_t>(Card(5, 1, 9)));
    g.c.game.custom[0].cards[0].code = Card(3, 1, 1);
    g.Settle(f);
    EXPECT_EQ(g.c.game.custom[0].cards[0].code, Card(3, 1, 1)) << "left as dealt";
    EXPECT_EQ(g.c.forms.Hero().Num.ListCount(), 1) << "settled all the same";
  }
  {
    SettleTable g;  // the left seat's five cards after the two it played
    g.c.game.g_aRevealCount[0] = 2;
    Frame f = Settlement(kPlain);
    f[177] = kLeft;
    for (int j = 0; j < 20; ++j) FramePutU32LE(f, 96 + 4 * j, static_cast<uint32_t>(Card(6 + j % 8, 2, 100 + j)));
    g.Settle(f);
    EXPECT_EQ(g.c.game.custom[1].cards[2].code, Card(10, 2, 104)) << "in rank order";
    EXPECT_EQ(g.c.game.custom[1].cards[6].code, Card(6, 2, 100));
    EXPECT_NE(g.c.game.custom[1].cards[7].code, Card(11, 2, 105));
  }
  {
    SettleTable g;  // reveals stop at entry 25 and at the frame's 20 cards, the settlement goes on
    g.c.game.g_aRevealCount[1] = 20;
    g.c.game.custom[2].cardCount = 27;
    Frame f = Settlement(kPlain);
    f[176] = kRight;
    g.Settle(f);
    EXPECT_EQ(g.c.forms.Hero().Num.ListCount(), 1);
    EXPECT_EQ(g.c.sched.g_bHoldMsg21, 0);
  }
  {
    SettleTable g;
    g.c.launch.g_bSpectator = -1;
    g.Table().Number.SetCaption(u"7");
    g.Settle(Settlement(kPlain));
    EXPECT_FALSE(g.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
    EXPECT_EQ(g.Table().Number.Caption(), u"7");
    EXPECT_EQ(g.Table().Sysmsg(1).Items(), (Lines{u"游戏将在15秒内开始"}));
  }
  {
    SettleTable g;
    g.c.core.g_bFastBid = -1;
    g.Settle(Settlement(kPlain));
    EXPECT_EQ(g.c.core.g_iCountdown, 1);
    EXPECT_EQ(g.Table().Sysmsg(1).Items(), (Lines{u"游戏将在15秒内开始"}));
  }
}

TEST(HandleSettlement, WithThePlugInRunningTheSettlementWaits) {
  struct Plugin : PropDll {
    int ends = 0;
    void Rec_MSG(Frame&) override {}
    void rec_state(int16_t, int16_t, int16_t) override {}
    void InitShowEnd() override { ++ends; }
  };
  SettleTable g;
  auto plugin = std::make_unique<Plugin>();
  Plugin* p = plugin.get();
  g.c.props.g_oPropDll = std::move(plugin);
  g.c.props.Prop_GameDllState = 1;
  g.c.props.g_aSeatExtraLines[0] = u"x00000001";
  ArmTask(g.c.sched, TASK_TURN_COUNTDOWN);
  g.c.forms.Score().State(5).AddItem(u"stale");
  Frame f = Settlement(kPlain);
  g.Settle(f);
  EXPECT_EQ(p->ends, 1);
  EXPECT_EQ(g.c.props.g_iSettlementStage, 1);
  EXPECT_EQ(g.c.props.g_bSettlementPending, -1);
  EXPECT_TRUE(g.c.props.g_aSeatExtraLines[0].empty());
  EXPECT_EQ(g.c.props.g_aPendingSettlement, f);
  EXPECT_EQ(g.c.sched.g_bHoldMsg21, -1);
  EXPECT_FALSE(g.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
  EXPECT_EQ(g.Sheet(5), Lines{});
  EXPECT_EQ(g.c.forms.Hero().Num.ListCount(), 0) << "not shown yet";

  // Shown at once: kept, but not pending.
  SettleTable h;
  h.Settle(f);
  EXPECT_EQ(h.c.props.g_bSettlementPending, 0);
  EXPECT_EQ(h.c.props.g_aPendingSettlement, f);
}

}  // namespace
}  // namespace qv
