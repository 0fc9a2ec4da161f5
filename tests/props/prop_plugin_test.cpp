#include "props/prop_plugin.h"

#include <gtest/gtest.h>

#include "dispatch/dispatcher.h"
#include "game/panel_forms.h"
#include "props/chest_round.h"
#include "props/props_fixture.h"

namespace qv::test {
namespace {

TEST(PropPluginTest, MessageTwentyStartsThePluginOrRefusesItForTheRun) {
  struct Case {
    const char* label;
    uint8_t byte255;
    int16_t propSwitch;
    bool running;  // a plug-in runs before the message
    int16_t state;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"allowed", 0, 1, false, PROP_STATE_RUNNING, {"create", "Initdll 1 0", "GetBaoInfo"}},
      {"refused by the server", 1, 1, false, PROP_STATE_UNAVAILABLE, {}},
      {"props switched off", 0, 0, false, PROP_STATE_UNAVAILABLE, {}},
      {"refused over a running plug-in: no InitExit", 1, 1, true, PROP_STATE_UNAVAILABLE, {}},
      {"allowed again while running: nothing", 0, 1, true, PROP_STATE_RUNNING, {}},
  };
  for (const Case& k : cases) {
    PropsTable t;
    t.c.launch.Prop_swicth = k.propSwitch;
    if (k.running) t.Running();
    t.UseFake();
    Frame f = NewFrame(MSG_PLAYER_INFO);
    f[255] = k.byte255;
    DispatchFrame(t.c, f);
    EXPECT_EQ(t.c.props.Prop_GameDllState, k.state) << k.label;
    EXPECT_EQ(t.journal, k.journal) << k.label;
    // Unavailable stays so: an allowing message 20 later starts nothing.
    t.journal.clear();
    f[255] = 0;
    t.c.launch.Prop_swicth = 1;
    DispatchFrame(t.c, f);
    if (k.state == PROP_STATE_UNAVAILABLE) {
      EXPECT_EQ(t.c.props.Prop_GameDllState, PROP_STATE_UNAVAILABLE) << k.label;
      EXPECT_TRUE(t.journal.empty()) << k.label;
    }
  }
}

TEST(PropPluginTest, AChestLayoutThatCannotRunMeansNoChestRounds) {
  struct Case {
    const char* label;
    std::array<int16_t, 2> anim;
    std::array<int32_t, 2> chestSize, prizeSize;
    int16_t state;
  };
  const Case cases[] = {
      {"a layout that runs", {50, 10}, {40, 30}, {20, 20}, PROP_STATE_CHESTS},
      {"sizes of 0", {50, 10}, {0, 0}, {0, 0}, PROP_STATE_CHESTS},
      {"an interval of 0", {0, 10}, {40, 30}, {20, 20}, PROP_STATE_RUNNING},
      {"a negative interval", {-5, 10}, {40, 30}, {20, 20}, PROP_STATE_RUNNING},
      {"no frames", {50, 0}, {40, 30}, {20, 20}, PROP_STATE_RUNNING},
      {"a negative chest size", {50, 10}, {-1, 30}, {20, 20}, PROP_STATE_RUNNING},
      {"a negative prize size", {50, 10}, {40, 30}, {20, -3}, PROP_STATE_RUNNING},
  };
  for (const Case& k : cases) {
    PropsTable t;
    FakeProp& fake = t.UseFake();
    fake.baoinfo = true;
    fake.layout.anim = k.anim;
    fake.layout.chestSize = k.chestSize;
    fake.layout.prizeSize = k.prizeSize;
    EXPECT_TRUE(StartPropPlugin(t.c)) << k.label;
    EXPECT_EQ(t.c.props.Prop_GameDllState, k.state) << k.label;
  }
}

TEST(PropPluginTest, ARoundThatCannotBeginStillShowsTheSettlement) {
  PropsTable t;
  ChestLayout l;
  l.anim = {50, 10};
  FakeProp& fake = t.Running(&l);
  fake.texts[0][0] = u"Ann";
  fake.gold = {10, 0, 0};
  t.Table().ImgProp.Unload(3);  // its chest is gone: the round cannot set it out
  t.c.props.g_iSettlementStage = 1;
  t.c.props.g_bSettlementPending = -1;
  t.c.props.g_bAskScoreInfo = -1;
  t.Run(50);
  EXPECT_FALSE(t.c.props.g_bChestCountdownOn);
  EXPECT_TRUE(t.c.forms.IsLoaded(u"Score") && t.c.forms.Score().Visible());
  EXPECT_EQ(t.journal, (std::vector<std::string>{"GetScoreInfo", "InitShowNext 0"}));
  EXPECT_TRUE(t.Table().TimerBong.Enabled());
}

TEST(PropPluginTest, AStopDuringTheCountdownRemovesTheChestsAndTheCaptionAtOnce) {
  PropsTable t;
  ChestLayout l;
  l.anim = {50, 10};
  l.chestSize = {40, 30};
  FakeProp& fake = t.Running(&l);
  fake.texts[0][0] = u"Ann";
  fake.gold = {10, 0, 0};
  t.c.props.g_iSettlementStage = 1;
  t.c.props.g_bSettlementPending = -1;
  t.c.props.g_bAskScoreInfo = -1;
  t.Run(1000);
  ASSERT_TRUE(t.c.props.g_bChestCountdownOn);
  ASSERT_TRUE(t.Table().LbProp.Visible());
  StopPropPlugin(t.c, 0);
  EXPECT_EQ(t.Table().ImgProp.Indexes(), (std::vector<int16_t>{0}));
  EXPECT_FALSE(t.Table().ImgProp(0).Visible());
  EXPECT_FALSE(t.Table().LbProp.Visible());
  EXPECT_EQ(t.Table().LbProp.Caption(), u"");
  EXPECT_FALSE(t.c.props.g_bChestCountdownOn);
  t.Run(10'000);
  EXPECT_FALSE(t.Table().LbProp.Visible());
  // A new hand resets what is left without calling a stopped plug-in.
  t.journal.clear();
  ResetChests(t.c);
  EXPECT_TRUE(t.journal.empty());
}

}  // namespace
}  // namespace qv::test
