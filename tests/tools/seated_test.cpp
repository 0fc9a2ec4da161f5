// The session messages against the stand-in game server on loopback: the
// client started from a lobby line in this process, on the virtual clock,
// the server on the same loop playing tools/table-server/scripts/seated.txt
// and what a test adds to it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "platform/text/gbk.h"
#include "support/served_client.h"
#include "support/table_scripts.h"

namespace qv::tools {
namespace {

// The virtual clock, the server's log kept; two minutes for each wait.
struct SeatedRun : test::ServedClient {
  explicit SeatedRun(const std::string& script)
      : ServedClient({.realPollMicros = 2000, .script = ParseScript(script)}) {}
  bool RunUntil(const std::function<bool()>& done) { return ServedClient::RunUntil(done, 120); }
};

TEST(SeatedTest, ThreePlayersReadyAndTheCountdownSendsTheReady) {
  SeatedRun run(ReadTableScript("seated.txt"));
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return c.dispatch.g_iPlayersPresent == 3; })) << run.log.str();
  EXPECT_EQ(c.game.custom[0].seatFlag, 1);
  EXPECT_EQ(c.game.custom[1].name, u"bob");
  EXPECT_EQ(c.game.custom[2].name, u"carol");
  EXPECT_EQ(t.Nid(2).Caption(), u"[] carol");
  EXPECT_EQ(t.Cash(2).Caption(), u"70000金币");
  EXPECT_EQ(t.Level(1).Caption(), u"新手");
  EXPECT_EQ(c.core.g_iTurnSeconds, 30);
  // The removal of a name nobody holds starts the 10-second countdown.
  ASSERT_TRUE(run.RunUntil([&] { return c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN] != 0; })) << run.log.str();
  EXPECT_TRUE(t.OK(1).Visible() && t.OK(2).Visible());
  const int64_t countdownFrom = c.loop.NowMicros();
  ASSERT_TRUE(run.RunUntil([&] { return run.server->Finished(); })) << run.log.str();
  const double seconds = (c.loop.NowMicros() - countdownFrom) / 1e6;
  EXPECT_GE(seconds, 9.0);
  EXPECT_LE(seconds, 11.5);
  EXPECT_EQ(c.game.g_bTableCleared, -1);

  // Keep-alives every 5 seconds meanwhile, as the clock tells them.
  std::vector<int64_t> at;
  size_t seen = run.Count(MSG_KEEP_ALIVE);
  ASSERT_TRUE(run.RunUntil([&] {
    if (run.Count(MSG_KEEP_ALIVE) > seen) {
      seen = run.Count(MSG_KEEP_ALIVE);
      at.push_back(c.loop.NowMicros());
    }
    return at.size() >= 3;
  })) << run.log.str();
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR((at[i] - at[i - 1]) / 1e6, 5.0, 0.2);
  EXPECT_EQ(run.server->Failure(), "");
}

TEST(SeatedTest, CoinChangesAndAChatRelay) {
  SeatedRun run(ReadTableScript("seated.txt") +
                "send COINS_OTHER b16=0 u32le17=2500 text25=\"bob\"\n"
                "send COINS_SELF b16=1 u32le17=9000\n"
                "send CHAT seat=2 text16=\"bob说道： 你好\"\n"
                "send PLAYER_STATE seat=4 b15=1\n"
                "expect PLAYER_STATE exact seat=1 b15=0 within=10000\n");
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  std::vector<std::u16string> notices;
  c.core.onNoticeShown = [&](const std::u16string& text) { notices.push_back(text); };
  ASSERT_TRUE(run.RunUntil([&] { return run.server->Finished(); })) << run.log.str();
  EXPECT_EQ(t.Cash(0).Caption(), u"0金币");
  EXPECT_EQ(t.Cash(1).Caption(), u"27500金币");
  EXPECT_EQ(c.forms.Talk().Text1.List(c.forms.Talk().Text1.ListCount() - 1), u"bob说道： 你好");
  // carol's quit: the leave notice went out before the close; the prompt over the table.
  ASSERT_TRUE(run.RunUntil([&] { return !notices.empty(); })) << run.log.str();
  EXPECT_EQ(notices[0], u"玩家carol退出了游戏！游戏结束！");
  EXPECT_EQ(c.Winsock1.State(), Winsock::sckClosed);
  EXPECT_EQ(run.server->Failure(), "");
}

}  // namespace
}  // namespace qv::tools
