#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chat/chat_forms.h"
#include "game/panel_forms.h"
#include "table/interaction/play_buttons.h"
#include "table/layout/vos_set.h"
#include "tests/table/interaction/hand_fixture.h"

namespace qv {
namespace {

using test::HandTable;
using test::kSmall;
using test::RecordingPropDll;

// One thing the player does with the mouse.
struct Step {
  enum Kind { kMove, kClick, kTable, kTurn } kind;
  int entry = 0;
  // Pointer position over the card in pixels; with fromD the horizontal one
  // is taken from the lifted card's left edge as seen from this card.
  float x = 10, y = 30;
  bool fromD = false;
  bool fromBottom = false;  // y counts up from the card's lower edge
};

Step Move(int entry) { return {Step::kMove, entry}; }
Step MoveAt(int entry, float x, bool fromD = true) { return {Step::kMove, entry, x, 30, fromD}; }
Step MoveUp(int entry, float fromBottom) { return {Step::kMove, entry, 10, fromBottom, false, true}; }
Step Click(int entry) { return {Step::kClick, entry}; }
Step OverTable() { return {Step::kTable}; }
Step OwnTurn() { return {Step::kTurn}; }

TEST(HandSelection, PointerSequences) {
  struct Case {
    const char* label;
    std::vector<Step> steps;
    const char* row;      // see HandTable::Row
    int16_t raised;
    int liftedEntry;      // -1 none
    std::vector<std::string> sounds;
  } cases[] = {
      {"the pointer lifts the card under it", {Move(1)}, ".l...", 0, 1, {}},
      {"the lift follows the pointer", {Move(1), Move(3)}, "...l.", 0, 3, {}},
      {"a click on a lifted card raises it fully and counts it", {Move(1), Click(1)}, ".R...", 1, 1, {"sys020.wav"}},
      {"raising has no limit", {Click(0), Click(1), Click(2), Click(3), Click(4)}, "RRRRR", 5, -1,
       {"sys020.wav", "sys020.wav", "sys020.wav", "sys020.wav", "sys020.wav"}},
      {"a second click lowers", {Click(1), Click(1)}, ".....", 0, -1, {"sys020.wav", "sys030.wav"}},
      {"no lift on the card just lowered", {Click(1), Click(1), Move(1)}, ".....", 0, -1,
       {"sys020.wav", "sys030.wav"}},
      {"the lift comes back after another card", {Click(1), Click(1), Move(2), Move(1)}, ".l...", 0, 1,
       {"sys020.wav", "sys030.wav"}},
      {"the lift comes back after the table", {Click(1), Click(1), OverTable(), Move(1)}, ".l...", 0, 1,
       {"sys020.wav", "sys030.wav"}},
      {"one raised card stops the lift", {Click(0), Move(2)}, "R....", 1, -1, {"sys020.wav"}},
      {"a raised card under the pointer is not lifted", {Click(2), Click(0), Click(0), Move(2)}, "..R..", 1, -1,
       {"sys020.wav", "sys020.wav", "sys030.wav"}},
      {"dead band: 2 pixels left of the lifted card's edge", {Move(2), MoveAt(1, -2)}, "..l..", 0, 2, {}},
      {"dead band: 2 pixels right of it", {Move(2), MoveAt(1, 2)}, "..l..", 0, 2, {}},
      {"outside the band: 4 pixels left", {Move(2), MoveAt(1, -4)}, ".l...", 0, 1, {}},
      {"outside the band: 4 pixels right", {Move(2), MoveAt(1, 4)}, ".l...", 0, 1, {}},
      {"the band is only over the left neighbour", {Move(2), MoveAt(3, 0)}, "...l.", 0, 3, {}},
      {"bottom margin: 5 pixels up", {MoveUp(1, 5)}, ".....", 0, -1, {}},
      {"above the margin: 7 pixels up", {MoveUp(1, 7)}, ".l...", 0, 1, {}},
      {"the own turn drops the lift", {Move(1), OwnTurn(), Move(3)}, ".....", 0, -1, {}},
      {"no lift during the own turn", {OwnTurn(), Move(1)}, ".....", 0, -1, {}},
      {"the table drops the lift", {Move(1), OverTable()}, ".....", 0, -1, {}},
  };
  for (float scale : {1.0f, kSmall}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.label) + (scale == 1.0f ? " at 1.0" : " at 0.78125"));
      HandTable g(scale);
      MainForm& t = g.Table();
      for (const Step& s : k.steps) {
        if (s.kind == Step::kTurn) {
          g.GiveTurn(true);
          g.c.interaction.g_bCardHoverOn = -1;  // what the play message giving the turn sets
          continue;
        }
        if (s.kind == Step::kTable) {
          ASSERT_TRUE(g.ui.MoveOver(t.Pic1, 100, 100));
          continue;
        }
        Image& card = g.Card(s.entry);
        float x = s.x;
        if (s.fromD) {
          ASSERT_GE(g.c.interaction.g_iHoverCard, 0);
          x += t.cardImage0(g.c.interaction.g_iHoverCard).Left() - card.Left();
        }
        const float y = s.fromBottom ? card.Height() - s.y : s.y;
        if (s.kind == Step::kMove)
          ASSERT_TRUE(g.ui.MoveOver(card, x * 15, y * 15));
        else
          ASSERT_TRUE(g.ui.ClickControlAt(card, x * 15, y * 15));
      }
      EXPECT_EQ(g.Row(), k.row) << g.DumpTable();
      EXPECT_EQ(g.c.interaction.g_iRaisedCount, k.raised);
      EXPECT_EQ(g.c.interaction.g_iHoverCard, k.liftedEntry < 0 ? -1 : g.Slot(k.liftedEntry));
      EXPECT_EQ(g.Sounds(), k.sounds);
      if (!k.sounds.empty()) {
        EXPECT_EQ(g.c.sound.g_aSoundPath[0], g.c.sound.played.back());
      }
    }
  }
}

TEST(HandSelection, RaisedTopsAreExactAtBothScales) {
  for (auto [scale, top] : {std::pair{1.0f, 541.0f}, std::pair{kSmall, 422.25f}}) {
    HandTable g(scale);
    ASSERT_TRUE(g.ui.Click(g.Card(2)));
    EXPECT_EQ(g.Card(2).Top(), top) << scale;
    EXPECT_EQ(g.Card(2).Left(), g.Card(1).Left() + 0.22f * g.Card(1).Width()) << "Left stays";
  }
}

TEST(HandSelection, ClicksWithoutSoundsOrOnOtherCards) {
  HandTable g;
  g.c.sound.g_bSoundOn = 0;
  ASSERT_TRUE(g.ui.Click(g.Card(0)));
  EXPECT_EQ(g.Row(), "R....");
  EXPECT_TRUE(g.Sounds().empty());

  // A played card in the same row and the middle button do nothing.
  Image& played = g.Table().cardImage0(20);
  played.SetVisible(true);
  const float top = played.Top();
  ASSERT_TRUE(g.ui.Click(played));
  EXPECT_EQ(played.Top(), top);
  ASSERT_TRUE(g.ui.Click(g.Card(1), vbMiddleButton));
  EXPECT_EQ(g.Row(), "R....");
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 1);
}

TEST(HandSelection, TheLiftGivesTheCardPointer) {
  HandTable g;
  ASSERT_TRUE(g.ui.MoveOver(g.Card(1), 150, 450));
  EXPECT_EQ(g.Card(1).MousePointer(), vbCustom);
  EXPECT_EQ(g.Card(1).MouseIcon().designName, u"card pointer");
}

TEST(HandSelection, AnEmptyHandLiftsNothing) {
  HandTable g;
  Image& left = g.Card(0);
  g.c.game.custom[0].cardCount = 0;
  g.c.game.custom[0].cards = {};
  ASSERT_TRUE(g.ui.MoveOver(left, 150, 450));
  EXPECT_EQ(left.Top(), g.Rest());
}

enum class Where { kCard, kPlayedCard, kPic1, kPic2, kBomb };

TEST(HandSelection, RightClicks) {
  struct Case {
    const char* label;
    Where where;
    bool turn, loggedIn;
    bool plays;
    int16_t idleAfter;
  } cases[] = {
      {"own card, own turn", Where::kCard, true, true, true, 0},
      {"own card, another seat's turn", Where::kCard, false, true, false, 0},
      {"own card, logged out", Where::kCard, true, false, false, 5},
      {"played card, own turn", Where::kPlayedCard, true, true, true, 0},
      {"table, own turn", Where::kPic1, true, true, true, 0},
      {"table, another seat's turn", Where::kPic1, false, true, false, 0},
      {"table, logged out", Where::kPic1, true, false, false, 5},
      {"Pic2, own turn", Where::kPic2, true, true, true, 0},
      {"Pic2, another seat's turn: the idle count stays", Where::kPic2, false, true, false, 5},
      {"Pic2, logged out", Where::kPic2, true, false, false, 5},
      {"bomb animation, own turn", Where::kBomb, true, true, true, 0},
      {"bomb animation, another seat's turn", Where::kBomb, false, true, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    HandTable g;
    MainForm& t = g.Table();
    if (k.turn) g.GiveTurn(true);
    ASSERT_TRUE(g.ui.Click(g.Card(4)));
    g.c.sched.g_bCountdownsOn = k.loggedIn ? -1 : 0;
    g.c.core.g_iIdleTurns = 5;
    g.c.core.g_bHiddenByBossKey = -1;
    Control* target = nullptr;
    switch (k.where) {
      case Where::kCard: target = &g.Card(1); break;
      case Where::kPlayedCard:
        t.cardImage0(20).SetVisible(true);
        target = &t.cardImage0(20);
        break;
      case Where::kPic1: target = &t.Pic1; break;
      case Where::kPic2:
        t.Pic2.SetVisible(true);
        target = &t.Pic2;
        break;
      case Where::kBomb:
        t.bombPlayer.SetVisible(true);
        target = &t.bombPlayer;
        break;
    }
    ASSERT_TRUE(g.ui.Click(*target, vbRightButton));
    const std::vector<Frame> sent = g.QueuedFrames();
    if (k.plays) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0][3], MSG_PLAY_CARDS);
      EXPECT_EQ(sent[0][15], 2) << "a play";
      EXPECT_EQ(g.c.core.g_bHiddenByBossKey, 0);
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(g.Row(), "....R");
      EXPECT_EQ(g.c.core.g_bHiddenByBossKey, -1);
    }
    EXPECT_EQ(g.c.core.g_iIdleTurns, k.idleAfter);
  }
}

TEST(HandSelection, TableClicksClosePopUps) {
  HandTable g;
  MainForm& t = g.Table();
  auto openAll = [&] {
    for (Window* w : std::initializer_list<Window*>{&g.c.forms.huifu(), &g.c.forms.Talk(), &g.c.forms.FrmDialect(),
                                                   &g.c.forms.VosSet(), &g.c.forms.frmTiShi(), &g.c.forms.Score(),
                                                   &g.c.forms.Hero()})
      w->Show();
    t.Show();
  };
  openAll();
  ASSERT_TRUE(g.ui.Click(t.Pic1));
  for (const char16_t* name : {u"huifu", u"Talk", u"FrmDialect", u"VosSet", u"frmTiShi", u"Score", u"Hero"})
    EXPECT_FALSE(g.c.forms.Loaded(name)->Visible()) << TextToUtf8(name);

  openAll();
  t.Pic2.SetVisible(true);
  ASSERT_TRUE(g.ui.Click(t.Pic2));
  for (const char16_t* name : {u"huifu", u"Talk", u"Score", u"Hero"})
    EXPECT_FALSE(g.c.forms.Loaded(name)->Visible()) << TextToUtf8(name);
  for (const char16_t* name : {u"FrmDialect", u"VosSet", u"frmTiShi"})
    EXPECT_TRUE(g.c.forms.Loaded(name)->Visible()) << TextToUtf8(name) << " stays open";

  // Logged out, Pic2 closes nothing.
  g.c.sched.g_bCountdownsOn = 0;
  g.c.forms.Score().Show();
  ASSERT_TRUE(g.ui.Click(t.Pic2));
  EXPECT_TRUE(g.c.forms.Score().Visible());
}

// Every highlight flag set and a highlight picture in each button.
void HighlightEverything(HandTable& g) {
  MainForm& t = g.Table();
  InteractionState& in = g.c.interaction;
  for (int i = 0; i < 9; ++i) {
    t.AnNiu(i).SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
    in.g_aAnNiuHover[i] = true;
  }
  for (int i = 0; i < 6; ++i) {
    t.Operation(i).SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
    in.g_aOperationHover[i] = true;
  }
  for (int i = 0; i < 7; ++i) in.g_aJiaofenHover[i] = true;
  for (int i = 0; i < 4; ++i) t.btnJiaofen(i).SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
  in.g_bBankHover = -1;
  t.Bank.SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
  in.g_bWord1Hover = in.g_bWord2Hover = -1;
}

TEST(HandSelection, ThePointerOverTheTablePutsEverythingBack) {
  for (float scale : {1.0f, kSmall}) {
    SCOPED_TRACE(scale);
    HandTable g(scale);
    MainForm& t = g.Table();
    InteractionState& in = g.c.interaction;
    RecordingPropDll& plugin = g.InstallPlugin();
    g.c.props.g_bPropVideoOpen = -1;
    g.c.props.g_iPropVideoPane = 2;
    ASSERT_TRUE(g.ui.MoveOver(g.Card(1), 150, 450));
    HighlightEverything(g);
    t.lblShow.SetVisible(true);
    g.c.players.g_aPlayerInfo[1].nickname = u"bob";
    g.c.forms.Information().Show();
    t.Show();

    ASSERT_TRUE(g.ui.MoveOver(t.Pic1, 100, 100));
    const bool full = scale == 1.0f;
    EXPECT_EQ(t.Bank.GetPicture().resourceId, 600);
    const int anNiu[9] = {150, 152, 154, 158, 160, 162, 164, 166, 168};
    const int anNiuSmall[9] = {524, 283, 285, 289, 291, 293, 295, 297, 299};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.AnNiu(i).GetPicture().resourceId, full ? anNiu[i] : anNiuSmall[i]) << i;
    const int operation[6] = {178, 181, 184, 187, 189, 191};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(t.Operation(i).GetPicture().resourceId, operation[i] + (full ? 0 : 300)) << i;
    const int bid[4] = {750, 752, 754, 184};
    const int bidSmall[4] = {760, 762, 764, 484};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.btnJiaofen(i).GetPicture().resourceId, full ? bid[i] : bidSmall[i]) << i;
    EXPECT_EQ(t.imgword1.GetPicture().resourceId, full ? 516 : 520);
    EXPECT_EQ(t.imgword2.GetPicture().resourceId, full ? 517 : 521);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(in.g_aAnNiuHover[i]);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(in.g_aJiaofenHover[i]);
    EXPECT_EQ(in.g_bBankHover, 0);
    EXPECT_FALSE(t.lblShow.Visible());
    EXPECT_FALSE(g.c.forms.Information().Visible());
    EXPECT_EQ(g.Row(), ".....") << "the lift dropped";
    EXPECT_EQ(in.g_iHoverCard, -1);
    EXPECT_EQ(plugin.calls, std::vector<std::string>{"ShowDravikVideo 1 0 0"});
    EXPECT_EQ(g.c.props.g_bPropVideoOpen, 0);
    EXPECT_EQ(g.c.props.g_iPropVideoPane, 0);

    // A second move finds nothing to put back.
    t.Bank.SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
    ASSERT_TRUE(g.ui.MoveOver(t.Pic1, 100, 100));
    EXPECT_EQ(t.Bank.GetPicture().designName, u"sentinel");
    EXPECT_EQ(plugin.calls.size(), 1u);
  }
}

TEST(HandSelection, TheLocationStripPutsBackOnlyTheBankTheChatButtonsAndTheLift) {
  HandTable g;
  MainForm& t = g.Table();
  InteractionState& in = g.c.interaction;
  RecordingPropDll& plugin = g.InstallPlugin();
  g.c.props.g_iPropVideoPane = 2;
  ASSERT_TRUE(g.ui.MoveOver(g.Card(1), 150, 450));
  HighlightEverything(g);
  t.lblShow.SetVisible(true);
  in.g_iLastToggledCard = 3;
  t.imgLocation.SetVisible(true);

  ASSERT_TRUE(g.ui.MoveOver(t.imgLocation, 10, 10));
  EXPECT_EQ(t.Bank.GetPicture().resourceId, 600);
  EXPECT_EQ(t.imgword1.GetPicture().resourceId, 516);
  EXPECT_EQ(t.imgword2.GetPicture().resourceId, 517);
  EXPECT_EQ(g.Row(), ".....");
  EXPECT_EQ(in.g_iLastToggledCard, -1);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(in.g_aAnNiuHover[i]);
  EXPECT_EQ(t.AnNiu(0).GetPicture().designName, u"sentinel");
  EXPECT_TRUE(t.lblShow.Visible());
  EXPECT_TRUE(plugin.calls.empty());
  EXPECT_EQ(g.c.props.g_iPropVideoPane, 2);
}

}  // namespace
}  // namespace qv
