// The props plug-in end to end: the client started from a lobby line in this
// process, the stand-in server on the same loop, and the stand-in plug-in
// loaded from plugin/tools/ of the client's working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/client.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "support/served_client.h"

namespace qv::tools {
namespace {

constexpr const char* kPluginScript = R"(journal journal.txt
baoinfo 1
chests 100 500 160 500 220 500 280 500 340 500 100 560 160 560 220 560 280 560 340 560
centre 512 384
seats 450 600 50 300 900 300
anchor 512 200
anim 50 4
chestsize 40 30
prizesize 20 20
seat 0 Ann 1234 - -
out msg 44 frame 45 8:0 9:8 20:7
)";

// The server: the login, the plug-in allowed, its message 44 answered with
// a message-45 frame, the chest information, the hand's settlement.
constexpr const char* kServerScript = R"(ignore KEEP_ALIVE
expect LOGIN within=10000
send LOGIN b15=1
wait 300
send PLAYER_INFO b255=0
wait 300
send PROP_44
expect PROP_REQUEST u16be8=8 b20=7 within=10000
send PROP_CHEST_INFO
wait 300
send SETTLEMENT
hold
)";

TEST(PropsEndToEndTest, ThePluginRunsAChestRoundBeforeTheSheet) {
  test::ServedClient run({.realClock = true,
                          .script = ParseScript(kServerScript),
                          .launchNow = false,
                          .log = false,
                          .pluginsInFolder = true});
  std::filesystem::create_directories(run.tmp / "plugin/tools");
  std::filesystem::copy_file(std::string(QV_PROP_PLUGIN_DIR) + "/PropDll.so", run.tmp / "plugin/tools/PropDll.so");
  std::ofstream(run.tmp / "plugin/tools/PropDll.txt") << kPluginScript;
  run.Launch({.propSwitch = 1, .pluginArg = 9});
  Client& c = *run.c;

  auto sheetShown = [&] { return c.forms.IsLoaded(u"Score") && c.forms.Score().Visible(); };
  bool roundSeen = false;
  c.loop.RunUntil(
      [&] {
        roundSeen = roundSeen || c.props.g_bChestCountdownOn;
        return sheetShown() || run.server->Failed();
      },
      c.loop.NowMicros() + 60'000'000);
  EXPECT_FALSE(run.server->Failed());
  EXPECT_TRUE(roundSeen);  // the round opened by itself
  EXPECT_TRUE(sheetShown());
  EXPECT_EQ(c.props.Prop_GameDllState, PROP_STATE_CHESTS);
  EXPECT_EQ(c.forms.MainForm().LbProp.Caption(), u"Ann1234金币");

  std::vector<std::string> calls;
  std::ifstream journal(run.tmp / "plugin/tools/journal.txt");
  for (std::string line; std::getline(journal, line);)
    if (line.rfind("rec_state", 0) != 0) calls.push_back(line);
  const std::vector<std::string> want = {
      "create", "Initdll alice pw DLL window davuvurazu self 1 9 1 6", "GetBaoInfo 1", "Rec_MSG 44", "GetSendBuff 2",
      "Rec_MSG 46", "InitShowEnd", "GetScoreInfo 1", "ShowGif 1 1", "ShowGif 1 0", "InitShowNext 0"};
  EXPECT_EQ(calls, want);
}

}  // namespace
}  // namespace qv::tools
