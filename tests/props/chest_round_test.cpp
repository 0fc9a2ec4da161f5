#include "props/chest_round.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chat/chat_forms.h"
#include "game/panel_forms.h"
#include "platform/text/gbk.h"
#include "platform/loop/timer.h"
#include "props/props_fixture.h"

namespace qv::test {
namespace {

ChestLayout Layout() {
  ChestLayout l;
  for (int m = 0; m < 10; ++m) l.chestPos[m] = {100 + 60 * m, 500};
  l.centre = {512, 384};
  l.seatDest = {{{450, 600}, {50, 300}, {900, 300}}};
  l.labelAnchor = {512, 200};
  l.anim = {100, 10};
  l.chestSize = {40, 30};
  l.chestPic = Picture::WithPixels(40, 30, std::vector<Colour>(40 * 30, 0x00206090));
  l.prizeSize = {20, 20};
  l.prizePic = Picture::WithPixels(20, 20, std::vector<Colour>(20 * 20, 0x0000D0FF));
  return l;
}

// A table in state 2 whose hand just ended: the score information answers at
// the first ask and the round begins in the first firing.
struct Round : PropsTable {
  FakeProp* plugin;
  std::vector<std::u16string> captions;  // LbProp's captions as they changed
  Timer sampler{c.loop, 10, true};
  std::function<void()> onSample;

  Round(std::array<std::u16string, 3> names, SeatExtraValues gold, float rnd = 0.5f) {
    const ChestLayout l = Layout();
    plugin = &Running(&l);
    plugin->texts[0] = names;
    plugin->gold = gold;
    c.process.SetRandomSource([rnd] { return rnd; });
    c.props.g_iSettlementStage = 1;
    c.props.g_bSettlementPending = -1;
    c.props.g_bAskScoreInfo = -1;
    sampler.onTimer = [this] {
      const Label& l = Table().LbProp;
      if (l.Visible() && (captions.empty() || captions.back() != l.Caption())) captions.push_back(l.Caption());
      if (onSample) onSample();
    };
  }
  Image& Chest(int i) { return Table().ImgProp(i); }
  bool SettlementShown() { return c.forms.IsLoaded(u"Score") && c.forms.Score().Visible(); }
  int Count(const std::string& call) { return static_cast<int>(std::count(journal.begin(), journal.end(), call)); }
};

std::vector<std::u16string> Upto(const std::vector<std::u16string>& all, size_t n) {
  return std::vector<std::u16string>(all.begin(), all.begin() + std::min(n, all.size()));
}

TEST(ChestRoundTest, ThePlayerPicksOrGetsARandomChestAtTheFifthSecond) {
  struct Case {
    const char* label;
    float rnd;
    int clickAfterMs;  // 0: no click
    int16_t opened;
    std::vector<std::u16string> captions;  // until the counter takes the label
  };
  const std::u16string pick = u"请选择一个宝箱打开\r\n";
  const Case cases[] = {
      {"no click, Rnd 0.875", 0.875f, 0, 4,
       {pick + u"5", pick + u"4", pick + u"3", pick + u"2", pick + u"1", pick + u"0"}},
      {"no click, Rnd 0.625", 0.625f, 0, 2,
       {pick + u"5", pick + u"4", pick + u"3", pick + u"2", pick + u"1", pick + u"0"}},
      {"a click on chest 3 at 4 s", 0.875f, 1200, 3, {pick + u"5", pick + u"4"}},
  };
  for (const Case& k : cases) {
    Round r({u"Ann", u"", u""}, {1234, 0, 0}, k.rnd);
    r.Run(50);
    ASSERT_TRUE(r.c.props.g_bChestCountdownOn) << k.label;
    for (int m = 0; m < 5; ++m) {
      EXPECT_TRUE(r.Chest(m).Visible() && r.Chest(m).Enabled()) << k.label << " " << m;
      EXPECT_EQ(r.Chest(m).Left(), 100 + 60 * m) << k.label;
    }
    EXPECT_FALSE(r.Chest(5).Visible()) << k.label;
    const Label& l = r.Table().LbProp;
    EXPECT_EQ(l.Width(), 18 * 14) << k.label;  // 18 GBK bytes
    EXPECT_EQ(l.Left(), 512 - 18 * 7) << k.label;
    EXPECT_EQ(l.ForeColor(), 255u) << k.label;
    if (k.clickAfterMs) {
      r.Run(k.clickAfterMs);
      EXPECT_TRUE(r.ui.Click(r.Chest(3))) << k.label;
      EXPECT_FALSE(r.ui.Click(r.Chest(1))) << k.label;  // the others went at once
    }
    r.Run(7000);
    EXPECT_EQ(r.c.props.g_aChestChoice[0], k.opened) << k.label;
    // The label counted down, then the counter took it (it empties first).
    const auto upto = std::find(r.captions.begin(), r.captions.end(), u"");
    EXPECT_EQ(std::vector<std::u16string>(r.captions.begin(), upto), k.captions) << k.label;
    // The own prize lands at the own seat; the caption stays with the gold.
    const Image& prize = r.Chest(k.opened);
    EXPECT_TRUE(prize.Visible()) << k.label;
    EXPECT_NEAR(prize.Left(), 450, 0.01) << k.label;
    EXPECT_NEAR(prize.Top(), 600, 0.01) << k.label;
    EXPECT_EQ(prize.Width(), 20) << k.label;
    for (int m = 0; m < 10; ++m)
      if (m != k.opened) {
        EXPECT_FALSE(r.Chest(m).Visible()) << k.label << " " << m;
      }
    EXPECT_EQ(l.Caption(), u"Ann1234金币") << k.label;
    EXPECT_TRUE(r.SettlementShown()) << k.label;
    const std::vector<std::string> want = {"GetScoreInfo", "ShowGif 1 1", "ShowGif 1 0", "InitShowNext 0"};
    EXPECT_EQ(r.journal, want) << k.label;
  }
}

TEST(ChestRoundTest, AnOpenedChestGlidesToTheCentreInFiveStepsWhileTimersRun) {
  Round r({u"Ann", u"", u""}, {10, 0, 0});
  r.Run(50);
  std::vector<std::pair<float, float>> path;
  int ticks = 0;
  r.onSample = [&] {
    const Image& chest = r.Chest(3);
    if (chest.Visible() && (path.empty() || path.back() != std::make_pair(chest.Left(), chest.Top())))
      path.emplace_back(chest.Left(), chest.Top());
  };
  const int64_t before = r.c.loop.NowMicros();
  r.Table().TimerBong.onTimer = [&, tick = r.Table().TimerBong.onTimer] {
    ++ticks;
    tick();
  };
  r.ui.Click(r.Chest(3));
  // From (280, 500) to (512 - 20, 384 - 15) in fifths.
  const std::vector<std::pair<float, float>> want = {
      {322.4f, 473.8f}, {364.8f, 447.6f}, {407.2f, 421.4f}, {449.6f, 395.2f}, {492, 369}};
  ASSERT_EQ(path.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(path[i].first, want[i].first, 0.01) << i;
    EXPECT_NEAR(path[i].second, want[i].second, 0.01) << i;
  }
  EXPECT_GE(r.c.loop.NowMicros() - before, 5 * 37 * 1000);
  EXPECT_GE(ticks, 3);  // the main tick ran during the glide
  EXPECT_FALSE(r.Chest(3).Visible());
}

TEST(ChestRoundTest, WatchersSeeTheOtherSeatsChestsOpenAtTwoSeconds) {
  Round r({u"", u"乙", u"丙"}, {0, 10, 20}, 0.625f);
  r.Run(50);
  for (int m = 0; m < 10; ++m) {
    EXPECT_TRUE(r.Chest(m).Visible()) << m;
    EXPECT_FALSE(r.Chest(m).Enabled()) << m;
    EXPECT_FALSE(r.ui.Click(r.Chest(m))) << m;
  }
  EXPECT_EQ(r.c.props.g_aChestChoice, (std::array<int16_t, 3>{-1, 2, 7}));
  r.Run(2000);
  EXPECT_TRUE(r.c.props.g_bChestCountdownOn);
  r.Run(1000);
  const std::u16string wait = u"请等待玩家打开宝箱\r\n";
  const std::vector<std::u16string> want = {u"请等待其他玩家打开宝箱\r\n5", wait + u"4", wait + u"3", wait + u"2"};
  EXPECT_EQ(Upto(r.captions, 4), want);
  EXPECT_FALSE(r.c.props.g_bChestCountdownOn);
  EXPECT_TRUE(r.c.props.g_bPrizeAnimating);
  r.Run(3000);
  // Only the own prize would fly: watchers see the others' prizes land.
  EXPECT_NEAR(r.Chest(2).Left(), 50, 0.01);
  EXPECT_NEAR(r.Chest(7).Left(), 900, 0.01);
  EXPECT_EQ(r.Table().LbProp.Caption(), u"乙10金币\r\n丙20金币");
  EXPECT_TRUE(r.SettlementShown());

  // Only seat 2 takes part: it gets group 0.
  Round one({u"", u"", u"丙"}, {0, 0, 20}, 0.0f);
  one.Run(50);
  EXPECT_EQ(one.c.props.g_aChestChoice, (std::array<int16_t, 3>{-1, -1, 0}));
  EXPECT_FALSE(one.Chest(5).Visible());
}

TEST(ChestRoundTest, AClickAfterTheCountDoesNotShowTheSettlementAgain) {
  // Seat 0 has a name but no gold and no text: its chests stay clickable
  // while the countdown treats it as watching.
  Round r({u"Ann", u"", u""}, {0, 0, 0});
  r.Run(50);
  r.Run(3100);
  EXPECT_FALSE(r.c.props.g_bChestCountdownOn);
  r.Run(2000);
  EXPECT_TRUE(r.SettlementShown());
  EXPECT_EQ(r.c.props.g_iSettlementStage, 2);
  ASSERT_TRUE(r.ui.Click(r.Chest(1)));
  r.Run(3000);
  EXPECT_EQ(r.Count("InitShowNext 0"), 1);
  EXPECT_EQ(r.Count("ShowGif 1 1"), 2);
}

TEST(ChestRoundTest, AStopDuringAGlideLeavesNothingShown) {
  Round r({u"Ann", u"", u""}, {1234, 0, 0});
  r.Run(50);
  r.plugin->outputs.push_back([&](PluginOutput&) { StopPropPlugin(r.c, 0); });
  ASSERT_TRUE(r.ui.Click(r.Chest(2)));  // the tick runs inside the glide and stops the plug-in
  r.Run(5000);
  EXPECT_EQ(r.Table().ImgProp.Indexes(), (std::vector<int16_t>{0}));
  EXPECT_FALSE(r.Table().ImgProp(0).Visible());
  EXPECT_FALSE(r.Table().LbProp.Visible());
  EXPECT_FALSE(r.Table().TimerProp.Enabled());
  EXPECT_FALSE(r.c.props.g_bPrizeAnimating);
  EXPECT_EQ(r.Count("ShowGif 1 1"), 0);

  // A click while the plug-in is no longer offering chests unloads them;
  // the countdown's own pick then finds its chest gone.
  Round late({u"Ann", u"", u""}, {1234, 0, 0}, 0.25f);  // Rnd x 4 = 1: chest 1
  late.Run(50);
  late.c.props.Prop_GameDllState = PROP_STATE_UNAVAILABLE;
  ASSERT_TRUE(late.ui.Click(late.Chest(1)));
  EXPECT_EQ(late.Table().ImgProp.Indexes(), (std::vector<int16_t>{0}));
  late.Run(6000);
  EXPECT_FALSE(late.c.props.g_bChestCountdownOn);
  EXPECT_FALSE(late.Table().TimerProp.Enabled());
}

TEST(ChestRoundTest, NoSeatNamedShowsTheSettlementAtOnce) {
  Round r({u"", u"", u""}, {100, 0, 0});
  r.Run(50);
  EXPECT_TRUE(r.SettlementShown());
  EXPECT_FALSE(r.c.props.g_bChestCountdownOn);
  EXPECT_EQ(r.journal, (std::vector<std::string>{"GetScoreInfo", "InitShowNext 0"}));
}

TEST(ChestRoundTest, ThePrizeCounterRunsUpAndWritesTheResultLines) {
  struct Case {
    const char* label;
    std::array<std::u16string, 3> names;
    SeatExtraValues gold;
    std::array<std::u16string, 3> extras;
    std::vector<std::u16string> counts;  // the first line of each counting frame
    std::u16string final;
    float width, height;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"Ann and 宝宝",
       {u"Ann", u"宝宝", u""},
       {1234, 50, 0},
       {},
       {u"Ann0   金币", u"Ann123 金币", u"Ann247 金币", u"Ann370 金币", u"Ann494 金币", u"Ann617 金币",
        u"Ann740 金币", u"Ann864 金币", u"Ann987 金币"},
       u"Ann1234金币\r\n宝宝50  金币",
       168,
       120},
      {"extra items",
       {u"Ann", u"", u""},
       {5, 0, 0},
       {u"", u"a|b", u""},
       {u"Ann0金币", u"Ann0金币", u"Ann1金币", u"Ann2金币", u"Ann2金币", u"Ann2金币", u"Ann3金币", u"Ann4金币",
        u"Ann4金币"},
       u"Ann5金币\r\na\r\nb",
       112,
       120},
      {"exactly three lines: 30 a line",
       {u"Ann", u"", u""},
       {5, 0, 0},
       {u"", u"a", u""},
       {u"Ann0金币", u"Ann0金币", u"Ann1金币", u"Ann2金币", u"Ann2金币", u"Ann2金币", u"Ann3金币", u"Ann4金币",
        u"Ann4金币"},
       u"Ann5金币\r\na",
       112,
       90},
      {"gold beyond 32 bits",
       {u"Ann", u"", u""},
       {3e9, 0, 0},
       {},
       {u"Ann0         金币", u"Ann300000000 金币", u"Ann600000000 金币", u"Ann900000000 金币",
        u"Ann1200000000金币", u"Ann1500000000金币", u"Ann1800000000金币", u"Ann2100000000金币",
        u"Ann2400000000金币"},
       u"Ann3000000000金币",
       238,
       50},
      {"gold that is no number",
       {u"Ann", u"Bob", u""},
       {nan, 7, 0},
       {},
       {u"Bob0金币", u"Bob1金币", u"Bob1金币", u"Bob2金币", u"Bob3金币", u"Bob3金币", u"Bob4金币", u"Bob5金币",
        u"Bob6金币"},
       u"Bob7金币",
       112,
       50},
  };
  for (const Case& k : cases) {
    PropsTable t;
    const ChestLayout l = Layout();
    t.Running(&l);
    PropsState& p = t.c.props;
    p.g_aChestSeatText[0] = k.names;
    p.g_aChestSeatText[1] = k.extras;
    p.g_aSeatExtraValue = k.gold;
    p.g_iPrizeFrameCount = 10;
    ShowPrizeFrame(t.c, -1);
    const Label& caption = t.Table().LbProp;
    EXPECT_EQ(caption.Width(), k.width) << k.label;
    EXPECT_EQ(caption.Height(), k.height) << k.label;
    EXPECT_EQ(caption.Left(), 512 - k.width / 2) << k.label;
    EXPECT_EQ(caption.ForeColor(), 0xFFFFu) << k.label;
    std::vector<std::u16string> counts;
    for (int16_t n = 1; n < 10; ++n) {
      ShowPrizeFrame(t.c, n);
      counts.push_back(caption.Caption().substr(0, caption.Caption().find(u'\r')));
    }
    EXPECT_EQ(counts, k.counts) << k.label;
    ShowPrizeFrame(t.c, 10);
    EXPECT_EQ(caption.Caption(), k.final) << k.label;
    // Each line to the history, the whole text as one ticker item.
    std::vector<std::u16string> lines;
    for (size_t at = 0;;) {
      const size_t end = k.final.find(u"\r\n", at);
      lines.push_back(k.final.substr(at, end == std::u16string::npos ? end : end - at));
      if (end == std::u16string::npos) break;
      at = end + 2;
    }
    EXPECT_EQ(t.c.forms.Talk().Text1.Items(), lines) << k.label;
    EXPECT_EQ(t.Table().Sysmsg(0).Items(), (std::vector<std::u16string>{k.final})) << k.label;
  }
}

TEST(ChestRoundTest, AnsiByteLenCountsGbkBytes) {
  struct Case {
    std::u16string text;
    int16_t bytes;
  };
  const Case cases[] = {{u"", 0}, {u"Ann", 3}, {u"宝宝", 4}, {u"a宝", 3}, {u"\u0E01", 1}, {u"\U0001F600", 1}};
  for (const Case& k : cases) EXPECT_EQ(AnsiByteLen(k.text), k.bytes) << TextToUtf8(k.text);
}

}  // namespace
}  // namespace qv::test
