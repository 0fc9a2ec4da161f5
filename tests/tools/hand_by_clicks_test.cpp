// One hand played with the mouse against the stand-in game server on
// loopback (tools/table-server/scripts/hand_by_clicks.txt): the bid, a play,
// a pass and the ready button, each frame checked by the server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/client.h"
#include "core/main_form.h"
#include "game/clear_table.h"
#include "game/seats.h"
#include "lobby_process.h"
#include "support/ui_driver.h"
#include "table_server.h"

namespace qv::tools {
namespace {

TEST(HandByClicks, BidPlayPassAndReady) {
  std::ifstream file(std::string(QV_TABLE_SCRIPTS) + "/hand_by_clicks.txt");
  std::stringstream script;
  script << file.rdbuf();

  TempDir tmp;
  ClientOptions o;
  o.virtualClock = false;
  o.runStartup = true;
  Client c(o);
  ::mkdir((tmp / "app").c_str(), 0755);
  c.process.SetAppPath(tmp / "app");
  c.process.SetInstanceLockPath(tmp / "lock");
  static_cast<FakeWindowDirectory*>(c.windows.get())->Add(u"Dravik山庄");
  std::ostringstream log;
  TableServer server(c.loop, ParseScript(script.str()), &log);
  const int port = server.Listen();
  c.process.SetCommandLine("alice$pw$127.0.0.1$" + std::to_string(port) + "$room$0$$$$$0$$$0$0$");
  MainForm& t = c.forms.MainForm();
  test::UiDriver ui{c.desktop};
  auto runUntil = [&](const std::function<bool()>& done) {
    return c.loop.RunUntil([&] { return done() || server.Failed(); }, c.loop.NowMicros() + 60'000'000) &&
           !server.Failed();
  };
  auto ownCard = [&](CardCode code) -> Image& {
    const SeatRecord& own = c.game.custom[0];
    for (int i = 0; i < own.cardCount; ++i)
      if (own.cards[i].code == code) return t.cardImage0(own.cards[i].slot);
    Raise(kErrSubscript, "no such card in the hand");
  };
  auto myTurn = [&] { return c.interaction.g_bMyTurn == -1 && c.interaction.g_bAwaitingPlay == -1; };

  ASSERT_TRUE(runUntil([&] { return !server.Received().empty(); })) << log.str();
  // What message 20, the login reply and an earlier ready would have done.
  c.game.custom[0].seatFlag = 2;
  c.sched.g_bCountdownsOn = -1;
  ClearTable(c);
  InitHandState(c.game);
  c.game.g_bTableCleared = -1;

  // The bid offer: the call button answers it.
  ASSERT_TRUE(runUntil([&] { return t.btnJiaofen(0).Visible(); })) << log.str();
  EXPECT_EQ(c.game.custom[0].cardCount, 17);
  EXPECT_TRUE(t.btnJiaofen(3).Visible()) << "with the decline button";
  ASSERT_TRUE(ui.Click(t.btnJiaofen(0)));
  EXPECT_FALSE(t.btnJiaofen(3).Visible());
  EXPECT_FALSE(t.btnJiaofen(0).Visible());

  // A single 5 on the table: the jack, raised with a click, beats it.
  ASSERT_TRUE(runUntil(myTurn)) << log.str();
  Image& jack = ownCard(0x1E000B01);
  ASSERT_TRUE(ui.Click(jack));
  EXPECT_EQ(c.interaction.g_iRaisedCount, 1);
  ASSERT_TRUE(ui.Click(t.Operation(0)));
  EXPECT_EQ(c.game.custom[0].cardCount, 16);

  // An ace on the table: the pass button.
  ASSERT_TRUE(runUntil(myTurn)) << log.str();
  ASSERT_TRUE(ui.Click(t.Operation(2)));
  EXPECT_FALSE(t.Operation(2).Visible());

  // The settlement unlocks the ready button.
  ASSERT_TRUE(runUntil([&] { return c.interaction.g_aAnNiuState[2] == 0; })) << log.str();
  ASSERT_TRUE(ui.Click(t.AnNiu(2))) << "visible " << t.AnNiu(2).Visible() << " enabled " << t.AnNiu(2).Enabled()
                                     << " window " << t.PassesInput() << " shown " << t.Shown() << " state " << t.WindowState() << " enabled " << t.Enabled() << " container " << t.AnNiu(2).container().PassesInput();
  EXPECT_TRUE(t.OK(0).Visible());
  ASSERT_TRUE(runUntil([&] {
    for (const Frame& f : server.Received())
      if (f[3] == MSG_PLAYER_STATE) return true;
    return false;
  })) << log.str();
  c.loop.RunFor(200);
  EXPECT_EQ(server.Failure(), "") << log.str();
}

}  // namespace
}  // namespace qv::tools
