#include "game/clear_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chat/chat_forms.h"
#include "game/panel_forms.h"
#include "tests/game/table_fixture.h"

namespace qv {
namespace {

using test::GameTable;
using test::kSmall;

// A table as a hand leaves it: cards, buttons and animations out, values set.
void Mess(GameTable& g) {
  MainForm& t = g.Table();
  Client& c = g.c;
  for (int i = 0; i < 27; ++i) {
    for (auto* a : {&t.cardImage0, &t.cardImage1, &t.cardImage2}) {
      (*a)(i).SetVisible(true);
      (*a)(i).Move(7, 7, 11, 11);
    }
    t.cardImage0(i).SetEnabled(false);
  }
  for (int i = 0; i < 6; ++i) t.Operation(i).SetVisible(true);
  for (int i = 0; i < 4; ++i) t.btnJiaofen(i).SetVisible(true), t.imgDravikkuang(i).SetVisible(true);
  for (Control* x : std::initializer_list<Control*>{&t.bombPlayer, &t.UcDiZhu, &t.Waring(0), &t.Waring(1), &t.Speak(0),
                                                     &t.Speak(1), &t.Speak(2), &t.imgFaPai, &t.imgCardMove,
                                                     &t.shanImage(0), &t.shanImage(1), &t.imgDipai(0), &t.imgDipai(1),
                                                     &t.lblBeishu, &t.lblDifen_o, &t.Time_Img, &t.Number, &t.lbwealth,
                                                     &t.Imgwealth, &t.imgDipaiTask, &t.lbfont(1)})
    x->SetVisible(true);
  t.bombPlayer.LoadAnimatedGIF_Array({1, 2});
  t.Waring(1).LoadAnimatedGIF_Array({1});
  t.Bank.SetVisible(false);
  t.trmMovePai.SetEnabled(true);
  t.Timer1.SetEnabled(true);
  t.lbwealth.SetCaption(u"8");
  c.forms.Talk().Show();
  c.forms.huifu().Show();
  c.interaction.g_aShownCards[1][3] = 9;
  c.interaction.g_aSeatSlots6[2][5] = 2;
  c.interaction.g_bRightClickPlay = -1;
  c.interaction.g_iRaisedCount = 4;
  c.interaction.g_iHoverCard = 3;
  c.interaction.g_bHandRecentred = -1;
  c.interaction.g_iRecentreCount = 6;
  c.game.g_aSelectedSlots[24] = 1;
  c.game.g_aRevealCount = {3, 4};
  c.game.g_iNextCardImage = 19;
  c.game.g_iLastPlaySeat = 2;
  c.dispatch.g_bFirstPlayMsg = 0;
  c.dispatch.g_bBiddingPhase = -1;
  c.props.g_iSettlementStage = 2;
  c.net.g_bKeepFrameTail = -1;
  c.sound.g_iDialectHover = 2;
}

TEST(ClearTable, ControlsAndValuesAtBothScales) {
  struct Case {
    const char* label;
    std::function<double(GameTable&)> get;
    double full, small;
  } cases[] = {
      {"own playLeft", [](GameTable& g) { return g.c.game.custom[0].playLeft; }, 500, 391},
      {"own playTop (312.5 rounds to even)", [](GameTable& g) { return g.c.game.custom[0].playTop; }, 400, 312},
      {"left playLeft", [](GameTable& g) { return g.c.game.custom[1].playLeft; }, 220, 172},
      {"left playTop", [](GameTable& g) { return g.c.game.custom[1].playTop; }, 320, 250},
      {"left play2Top", [](GameTable& g) { return g.c.game.custom[1].play2Top; }, 330, 258},
      {"right playLeft", [](GameTable& g) { return g.c.game.custom[2].playLeft; }, 800, 625},
      {"right playTop", [](GameTable& g) { return g.c.game.custom[2].playTop; }, 320, 250},
      {"right play2Top", [](GameTable& g) { return g.c.game.custom[2].play2Top; }, 330, 258},
      {"own play2Top is not written", [](GameTable& g) { return g.c.game.custom[0].play2Top; }, -7, -7},
      {"g_iCardTop", [](GameTable& g) { return g.c.game.g_iCardTop; }, 565, 441},
      {"g_iHoverBaseTop", [](GameTable& g) { return g.c.interaction.g_iHoverBaseTop; }, 565, 441},
      {"Operation(0).Left", [](GameTable& g) { return g.Table().Operation(0).Left(); }, 400, 312.5},
      {"Operation(1).Left: by Operation(0)'s width", [](GameTable& g) { return g.Table().Operation(1).Left(); },
       400 + 1.3 * 50, 312.5 + 1.3 * 50},
      {"Operation(2).Left", [](GameTable& g) { return g.Table().Operation(2).Left(); }, 400 + 2.6 * 50,
       312.5 + 2.6 * 50},
      {"bombPlayer.Top", [](GameTable& g) { return g.Table().bombPlayer.Top(); }, 280, 218.75},
      {"bombPlayer.Width", [](GameTable& g) { return g.Table().bombPlayer.Width(); }, 225, 175.78125},
      {"UcDiZhu.Height", [](GameTable& g) { return g.Table().UcDiZhu.Height(); }, 73, 57.03125},
      {"Waring(1).Left", [](GameTable& g) { return g.Table().Waring(1).Left(); }, 740, 578.125},
      {"Waring(0).Top", [](GameTable& g) { return g.Table().Waring(0).Top(); }, 150, 117.1875},
      {"cardImage0(26).Width", [](GameTable& g) { return g.Table().cardImage0(26).Width(); }, 90, 70.3125},
      {"cardImage0(0).Height", [](GameTable& g) { return g.Table().cardImage0(0).Height(); }, 120, 93.75},
      {"cardImage1 keeps its size", [](GameTable& g) { return g.Table().cardImage1(5).Width(); }, 11, 11},
      {"shanImage(1).Left", [](GameTable& g) { return g.Table().shanImage(1).Left(); }, 885, 691.40625},
      {"shanImage(0).Top", [](GameTable& g) { return g.Table().shanImage(0).Top(); }, 240, 187.5},
      {"shanImage stretch", [](GameTable& g) { return g.Table().shanImage(0).Stretch(); }, 0, 0},
      {"imgDipai stretch", [](GameTable& g) { return g.Table().imgDipai(1).Stretch(); }, 0, 0},
      {"imgFaPai.Left", [](GameTable& g) { return g.Table().imgFaPai.Left(); }, 467, 364.84375},
      {"imgFaPai stretches on the small table", [](GameTable& g) { return g.Table().imgFaPai.Stretch(); }, 0, 1},
      {"lblBeishu font size", [](GameTable& g) { return g.Table().lblBeishu.GetFont().size; }, 18, 12},
  };
  for (float scale : {1.0f, kSmall}) {
    GameTable g(scale);
    Mess(g);
    g.Table().Operation(0).SetWidth(50);
    g.Table().Operation(1).SetWidth(9);
    g.Table().Operation(2).SetWidth(13);
    g.c.game.custom[0].play2Top = -7;
    ClearTable(g.c);
    for (const Case& k : cases)
      EXPECT_FLOAT_EQ(static_cast<float>(k.get(g)), static_cast<float>(scale == 1.0f ? k.full : k.small))
          << k.label << " at " << scale;

    MainForm& t = g.Table();
    for (int i = 0; i < 27; ++i) {
      EXPECT_FALSE(t.cardImage0(i).Visible() || t.cardImage1(i).Visible() || t.cardImage2(i).Visible()) << i;
      EXPECT_TRUE(t.cardImage0(i).Enabled()) << i;
    }
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(t.Operation(i).Visible()) << i;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(t.btnJiaofen(i).Visible() || t.imgDravikkuang(i).Visible()) << i;
    for (Control* x : std::initializer_list<Control*>{&t.bombPlayer, &t.UcDiZhu, &t.Waring(0), &t.Waring(1),
                                                       &t.Speak(0), &t.Speak(1), &t.Speak(2), &t.imgFaPai,
                                                       &t.imgCardMove, &t.shanImage(0), &t.shanImage(1),
                                                       &t.imgDipai(0), &t.imgDipai(1), &t.lblBeishu, &t.lblDifen_o,
                                                       &t.Time_Img, &t.Number, &t.imgDipaiTask, &t.lbfont(1)})
      EXPECT_FALSE(x->Visible()) << TextToUtf8(x->DisplayName());
    EXPECT_FALSE(t.bombPlayer.HasAnimation());
    EXPECT_FALSE(t.Waring(1).HasAnimation());
    EXPECT_TRUE(t.Bank.Visible());
    EXPECT_TRUE(GameTable::InFront(t.Bank));
    EXPECT_FALSE(t.trmMovePai.Enabled());
    EXPECT_FALSE(t.Timer1.Enabled());
    EXPECT_FALSE(g.c.forms.Talk().Visible());
    EXPECT_TRUE(g.c.forms.Talk().IsLoaded()) << "hidden, not closed";
    EXPECT_FALSE(g.c.forms.huifu().Visible());

    const Client& c = g.c;
    EXPECT_EQ(c.interaction.g_aShownCards[1][3], 0);
    EXPECT_EQ(c.interaction.g_aSeatSlots6[2][5], 0);
    EXPECT_EQ(c.interaction.g_bRightClickPlay, 0);
    EXPECT_EQ(c.interaction.g_iRaisedCount, 0);
    EXPECT_EQ(c.interaction.g_iHoverCard, -1);
    EXPECT_EQ(c.interaction.g_bHandRecentred, 0);
    EXPECT_EQ(c.interaction.g_iRecentreCount, 0);
    EXPECT_EQ(c.game.g_aSelectedSlots[24], 0);
    EXPECT_EQ(c.game.g_aRevealCount, (std::array<int16_t, 2>{0, 0}));
    EXPECT_EQ(c.game.g_iNextCardImage, 0);
    EXPECT_EQ(c.game.g_iLastPlaySeat, -1);
    EXPECT_EQ(c.dispatch.g_bFirstPlayMsg, -1);
    EXPECT_EQ(c.dispatch.g_bBiddingPhase, 0);
    EXPECT_EQ(c.props.g_iSettlementStage, 0);
    EXPECT_EQ(c.net.g_bKeepFrameTail, 0);
    EXPECT_EQ(c.sound.g_iDialectHover, -1);
  }
}

TEST(ClearTable, TwiceLeavesTheTableAsOnce) {
  for (float scale : {1.0f, kSmall}) {
    GameTable g(scale);
    Mess(g);
    ClearTable(g.c);
    const std::string once = g.DumpTable();
    const SeatRecord seat = g.c.game.custom[2];
    ClearTable(g.c);
    EXPECT_EQ(g.DumpTable(), once) << scale;
    EXPECT_EQ(g.c.game.custom[2].playLeft, seat.playLeft);
  }
}

TEST(ClearTable, LeavesTheHandAndTheReadyFlagAlone) {
  GameTable g;
  g.c.game.custom[0].cardCount = 12;
  g.c.game.custom[0].cards[3] = {0x1234, 3};
  g.c.game.g_vLastPlayType = HAND_PAIR;
  g.c.game.g_iLastPlayCount = 2;
  g.c.game.g_bTableCleared = -1;
  g.c.game.g_iWildCard = 77;
  ClearTable(g.c);
  EXPECT_EQ(g.c.game.custom[0].cardCount, 12);
  EXPECT_EQ(g.c.game.custom[0].cards[3].code, 0x1234);
  EXPECT_EQ(g.c.game.custom[0].cards[3].slot, 3);
  EXPECT_EQ(g.c.game.g_vLastPlayType, HAND_PAIR);
  EXPECT_EQ(g.c.game.g_bTableCleared, -1);
  EXPECT_EQ(g.c.game.g_iWildCard, 77);
}

TEST(ClearTable, RunningTotalsAndTheWealthLabel) {
  struct Case {
    const char* label;
    int16_t handCount;
    int32_t wealth;
    bool heroLoaded, totalsBlank, wealthShown;
  } cases[] = {
      {"before the first hand: the totals are blanked (loading the hero window)", 0, 0, true, true, false},
      {"after a hand: the totals stay, the hero window is not loaded", 1, 0, false, false, false},
      {"a wealth multiple keeps its label and icon", 1, 3, false, false, true},
  };
  for (const Case& k : cases) {
    GameTable g;
    Mess(g);
    g.c.dispatch.g_iHandCount = k.handCount;
    g.c.dispatch.isWealthMutiple = k.wealth;
    if (!k.heroLoaded) {
      g.c.forms.Hero().sunScore(1).SetCaption(u"  -30金币");
      g.c.forms.Hero().Unload();
    }
    ClearTable(g.c);
    EXPECT_EQ(g.c.forms.IsLoaded(u"Hero"), k.heroLoaded) << k.label;
    if (k.totalsBlank) {
      for (int s = 0; s < 3; ++s) EXPECT_EQ(g.c.forms.Hero().sunScore(s).Caption(), u"") << k.label;
    }
    MainForm& t = g.Table();
    EXPECT_EQ(t.lbwealth.Caption(), k.wealthShown ? u"8" : u"1") << k.label;
    EXPECT_EQ(t.lbwealth.Visible(), k.wealthShown) << k.label;
    EXPECT_EQ(t.Imgwealth.Visible(), k.wealthShown) << k.label;
  }
}

}  // namespace
}  // namespace qv
