#include "props/plugin_poll.h"

#include <gtest/gtest.h>

#include "chat/chat_forms.h"
#include "core/transport.h"
#include "game/panel_forms.h"
#include "platform/text/gbk.h"
#include "props/props_fixture.h"

namespace qv::test {
namespace {

// What the table did with the outputs, one line per act.
struct Watcher {
  std::vector<std::string> acts;
  explicit Watcher(PropsTable& t) {
    MainForm& table = t.Table();
    for (int seat : {1, 2})
      if (!table.Tou.Exists(seat)) table.Tou.Load(seat);
    table.Tou.on.Click = [this](int16_t i) { acts.push_back("click " + std::to_string(i)); };
    table.Tou.on.MouseMove = [this](int16_t i, int16_t b, int16_t s, float x, float y) {
      acts.push_back("hover " + std::to_string(i) + (b || s || x || y ? " with values" : ""));
    };
    table.Pic1.on.KeyDown = [this](int16_t& key, int16_t shift) {
      acts.push_back("key " + std::to_string(key) + (shift ? " shifted" : ""));
    };
  }
};

std::string Ticker(MainForm& t) {
  std::string out;
  for (int i = 0; i < 2; ++i)
    out += (i ? "|" : "") + TextToUtf8(t.Sysmsg(i).ListCount() ? t.Sysmsg(i).List(0) : u"");
  return out;
}

using Fill = std::function<void(PluginOutput&)>;

Fill Out(int16_t kind, std::u16string text, std::vector<int32_t> rect = {}, std::vector<int32_t> style = {},
         size_t frameSize = 0) {
  return [=](PluginOutput& o) {
    o.g_iPropOutKind = kind;
    o.g_sPropOutText = text;
    o.g_aPropOutRect = rect;
    o.g_aPropOutStyle = style;
    if (frameSize) {
      o.g_aPropOutFrame.assign(frameSize, 0);
      o.g_aPropOutFrame[3] = MSG_PROP_REQUEST;
    }
  };
}

const std::vector<int32_t> kRect = {200, 40, 300, 100};
const std::vector<int32_t> kStyle = {0, 0, 12, 0x00FF00, 2};

std::vector<int32_t> StyleWith(int at, int32_t v) {
  auto s = kStyle;
  s[at] = v;
  return s;
}

TEST(PluginPollTest, EachKindOfOutputActsOnTheTable) {
  struct Case {
    const char* label;
    Fill fill;
    std::string acts;    // clicks, keys and hovers, joined by ", "
    std::string ticker;  // both ticker lines
    std::string label1;  // LbProp's caption when shown
    bool frameQueued = false;
  };
  const Case cases[] = {
      {"a system message", Out(0, u"道具到了"), "", "道具到了|", ""},
      {"an empty system message", Out(0, u""), "", "|", ""},
      {"a label", Out(1, u"限时", kRect, kStyle), "", "|", "限时"},
      {"a label with three rectangle values", Out(1, u"x", {1, 2, 3}, kStyle), "", "|", ""},
      {"a label with four style values", Out(1, u"x", kRect, {0, 0, 12, 0}), "", "|", ""},
      {"a label aligned 3", Out(1, u"x", kRect, StyleWith(4, 3)), "", "|", ""},
      {"a label of font size 0", Out(1, u"x", kRect, StyleWith(2, 0)), "", "|", ""},
      {"a label coloured above 0xFFFFFF", Out(1, u"x", kRect, StyleWith(3, 0x1000000)), "", "|", ""},
      {"a label timed above 65,535 ms", Out(1, u"x", kRect, StyleWith(0, 65536)), "", "|", ""},
      {"a frame of 272 bytes", Out(2, u"", {}, {}, 272), "", "|", "", true},
      {"a frame of 100 bytes", Out(2, u"", {}, {}, 100), "", "|", ""},
      {"a click on \"2\"", Out(3, u"2"), "click 2", "|", ""},
      {"a click on \"1\"", Out(3, u"1"), "click 1", "|", ""},
      {"a click on \"1.5\" (halves to even)", Out(3, u"1.5"), "click 2", "|", ""},
      {"a click on \"0\"", Out(3, u"0"), "", "|", ""},
      {"a click on \"3\"", Out(3, u"3"), "", "|", ""},
      {"a click on \"99999\"", Out(3, u"99999"), "", "|", ""},
      {"a click on \"abc\"", Out(3, u"abc"), "", "|", ""},
      {"a key \"113\"", Out(4, u"113"), "key 113", "|", ""},
      {"a key \"abc\"", Out(4, u"abc"), "key 0", "|", ""},
      {"a key \"99999\"", Out(4, u"99999"), "", "|", ""},
      {"a hover on \"0\"", Out(5, u"0"), "hover 0", "|", ""},
      {"a hover on \"2\"", Out(5, u"2"), "hover 2", "|", ""},
      {"a hover on \"3\"", Out(5, u"3"), "", "|", ""},
      {"a hover on \"-1\"", Out(5, u"-1"), "", "|", ""},
      {"a fetch that sets no kind", [](PluginOutput& o) { o.g_sPropOutText = u"2"; }, "", "|", ""},
      {"kind 6", Out(6, u"2"), "", "|", ""},
  };
  for (const Case& k : cases) {
    PropsTable t;
    Watcher w(t);
    FakeProp& fake = t.Running();
    fake.outputs.push_back(k.fill);
    t.Run(50);
    std::string acts;
    for (const auto& a : w.acts) acts += (acts.empty() ? "" : ", ") + a;
    EXPECT_EQ(acts, k.acts) << k.label;
    EXPECT_EQ(Ticker(t.Table()), k.ticker) << k.label;
    const Label& l = t.Table().LbProp;
    EXPECT_EQ(l.Visible() ? TextToUtf8(l.Caption()) : "", k.label1) << k.label;
    const int waiting = RingWaiting(t.c.net.g_iSendWritePos, t.c.net.g_iSendReadPos);
    EXPECT_EQ(waiting, k.frameQueued ? kFrameSize : 0) << k.label;
    if (k.frameQueued) {
      EXPECT_EQ(t.c.net.g_aSendRing[3], MSG_PROP_REQUEST) << k.label;
      EXPECT_TRUE(t.c.sched.g_aTaskEnabled[TASK_SEND]) << k.label;  // the next firing sends it
    }
    // Only kinds 0 and 1 empty the text.
    const int16_t kind = t.c.props.propOut.g_iPropOutKind;
    if (kind >= 3 && kind <= 5) {
      EXPECT_FALSE(t.c.props.propOut.g_sPropOutText.empty()) << k.label;
    }
  }
}

TEST(PluginPollTest, OutputsOfOneFiringComeInOrderAndFillTheTickerFromTheTop) {
  PropsTable t;
  FakeProp& fake = t.Running();
  fake.outputs = {Out(0, u"一"), Out(0, u"二"), Out(0, u"三")};
  t.Run(50);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"GetSendBuff", "GetSendBuff", "GetSendBuff"}));
  EXPECT_EQ(Ticker(t.Table()), "二|三");
  const auto& history = t.c.forms.Talk().Text1.Items();
  EXPECT_EQ(history, (std::vector<std::u16string>{u"一", u"二", u"三"}));

  // Two messages, then a third: line 1 moves up.
  PropsTable two;
  FakeProp& f2 = two.Running();
  f2.outputs = {Out(0, u"a"), Out(0, u"b")};
  two.Run(50);
  EXPECT_EQ(Ticker(two.Table()), "a|b");
  f2.outputs = {Out(0, u"c")};
  two.Run(50);
  EXPECT_EQ(Ticker(two.Table()), "b|c");

  // A count below 0 fetches nothing.
  PropsTable none;
  FakeProp& f3 = none.Running();
  f3.count = -3;
  f3.outputs = {Out(0, u"a")};
  none.Run(200);
  EXPECT_TRUE(none.journal.empty());
}

TEST(PluginPollTest, ALongSystemMessageGoesWholeToTheHistoryAndCutToTheTicker) {
  PropsTable t;
  FakeProp& fake = t.Running();
  const std::u16string text(60, u'x');
  fake.outputs = {Out(0, text)};
  t.Run(50);
  const auto& history = t.c.forms.Talk().Text1;
  ASSERT_EQ(history.ListCount(), 2);
  EXPECT_EQ(history.List(0), std::u16string(45, u'x'));
  EXPECT_EQ(history.List(1), u" " + std::u16string(15, u'x'));
  EXPECT_EQ(history.TopIndex(), 0) << "both lines on the one page";
  EXPECT_EQ(Ticker(t.Table()), std::string(45, 'x') + "|");
}

TEST(PluginPollTest, AStopInTheMiddleOfABatchEndsTheSectionAndTheTickGoesOn) {
  PropsTable t;
  FakeProp& fake = t.Running();
  fake.outputs = {Out(0, u"a"), Out(0, u"b"), Out(0, u"c")};
  int fetched = 0;
  fake.onFetch = [&] {
    if (++fetched == 2) StopPropPlugin(t.c, 0);
  };
  t.c.props.g_bSettlementPending = -1;  // not handed over in this firing
  t.c.props.g_iSettlementStage = 1;
  t.Run(50);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"GetSendBuff", "GetSendBuff", "InitExit 0"}));
  EXPECT_EQ(Ticker(t.Table()), "a|b");
  EXPECT_TRUE(t.c.props.g_bSettlementPending);
  EXPECT_TRUE(t.Table().TimerBong.Enabled());
  EXPECT_FALSE(t.c.props.g_bPropReady);
}

TEST(PluginPollTest, AKeptBackSettlementIsShownOnceByTheRulesOfTheHandOver) {
  struct Case {
    const char* label;
    int16_t state;
    int16_t stage;
    bool ask;
    int scoreAfter;         // GetScoreInfo answers 0 this many times
    int shownAtFiring;      // 0: never
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"running, score asked, answered at the second ask", 1, 1, true, 1, 2,
       {"GetScoreInfo", "GetScoreInfo", "InitShowNext 0"}},
      {"running, no score asked", 1, 1, false, 0, 1, {"InitShowNext 0"}},
      {"chests, nobody named in the score", 2, 1, true, 0, 1, {"GetScoreInfo", "InitShowNext 0"}},
      {"the plug-in became unavailable meanwhile", -1, 1, true, 0, 1, {}},
      {"shown by the dispatcher already", -1, 2, true, 0, 0, {}},
  };
  for (const Case& k : cases) {
    PropsTable t;
    ChestLayout layout;
    layout.anim = {50, 10};
    FakeProp& fake = t.Running(k.state == 2 ? &layout : nullptr);
    fake.scoreAfter = k.scoreAfter;
    t.c.props.Prop_GameDllState = k.state;
    t.c.props.g_iSettlementStage = k.stage;
    t.c.props.g_bAskScoreInfo = k.ask ? -1 : 0;
    t.c.props.g_bSettlementPending = -1;
    int shownAt = 0;
    for (int firing = 1; firing <= 4; ++firing) {
      t.Run(50);
      if (!shownAt && t.c.forms.IsLoaded(u"Score") && t.c.forms.Score().Visible()) shownAt = firing;
    }
    EXPECT_EQ(shownAt, k.shownAtFiring) << k.label;
    EXPECT_EQ(t.journal, k.journal) << k.label;
    EXPECT_FALSE(t.c.props.g_bSettlementPending) << k.label;
    EXPECT_TRUE(t.Table().TimerBong.Enabled()) << k.label;
  }
}

TEST(PluginPollTest, TheLabelHidesAfterItsFiringsOrStays) {
  PropsTable t;
  FakeProp& fake = t.Running();
  fake.outputs = {Out(1, u"三下", kRect, {100, 3, 12, 0xFF, 1})};
  t.Run(50);
  const Label& l = t.Table().LbProp;
  ASSERT_TRUE(l.Visible());
  EXPECT_EQ(l.Width(), 200);
  EXPECT_EQ(l.Height(), 40);
  EXPECT_EQ(l.Left(), 300);
  EXPECT_EQ(l.Top(), 100);
  EXPECT_EQ(l.GetFont().size, 12);
  EXPECT_EQ(l.ForeColor(), 0xFFu);
  EXPECT_EQ(l.Alignment(), 1);
  t.Run(250);
  EXPECT_TRUE(l.Visible());
  t.Run(60);
  EXPECT_FALSE(l.Visible());
  EXPECT_EQ(l.Caption(), u"");
  EXPECT_FALSE(t.Table().TimerProp.Enabled());

  // Untimed: it stays.
  fake.outputs = {Out(1, u"常驻", kRect, kStyle)};
  t.Run(50);
  t.Run(60'000);
  EXPECT_TRUE(l.Visible());

  // A label timer still running hides a newer untimed label when it runs out.
  fake.outputs = {Out(1, u"旧", kRect, {100, 4, 12, 0, 0})};
  t.Run(50);
  fake.outputs = {Out(1, u"新", kRect, kStyle)};
  t.Run(50);
  EXPECT_EQ(l.Caption(), u"新");
  t.Run(400);
  EXPECT_FALSE(l.Visible());
}

TEST(PluginPollTest, TheOverlayOpensOnceAndClosesFromTheSeatPicture) {
  PropsTable t;
  FakeProp& fake = t.Running();
  MainForm& table = t.Table();
  table.Proponeself.Move(10, 10, 40, 20);
  fake.video = true;
  // Outside the label (600 twips = 40 pixels, not less than its width).
  Proponeself_MouseMove(t.c, 0, 0, 600, 15);
  EXPECT_TRUE(t.journal.empty());
  Proponeself_MouseMove(t.c, 0, 0, 30, 30);
  Proponeself_MouseMove(t.c, 0, 0, 45, 45);  // already open
  EXPECT_EQ(t.journal, (std::vector<std::string>{"ShowDravikVideo 0 1"}));
  EXPECT_EQ(t.c.props.g_iPropVideoPane, 1);
  ImgReplace_MouseMove(t.c);
  EXPECT_EQ(t.journal.back(), "ShowDravikVideo 0 0");
  EXPECT_EQ(t.c.props.g_iPropVideoPane, 0);

  // A seat's pane: only with a player there.
  t.journal.clear();
  table.vshow1(2).Move(0, 0, 100, 80);
  vshow1_MouseMove(t.c, 2, 0, 0, 150, 150);
  EXPECT_TRUE(t.journal.empty());
  t.c.players.g_aPlayerInfo[2].nickname = u"乙";
  vshow1_MouseMove(t.c, 2, 0, 0, 150, 150);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"ShowDravikVideo 2 1"}));
  EXPECT_EQ(t.c.props.g_iPropVideoPane, 3);
  ImgReplace_MouseMove(t.c);

  // A False result still marks the overlay open until the pointer leaves.
  t.journal.clear();
  fake.video = false;
  Proponeself_MouseMove(t.c, 0, 0, 30, 30);
  Proponeself_MouseMove(t.c, 0, 0, 30, 30);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"ShowDravikVideo 0 1"}));
  ImgReplace_MouseMove(t.c);  // no pane: no call
  Proponeself_MouseMove(t.c, 0, 0, 30, 30);
  EXPECT_EQ(t.journal.size(), 2u);

  // The bank button while running, and not while stopped.
  t.journal.clear();
  Bank_Click(t.c);
  StopPropPlugin(t.c, 0);
  Bank_Click(t.c);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"setbankstate 0", "InitExit 0"}));
}

}  // namespace
}  // namespace qv::test
