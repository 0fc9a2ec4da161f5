// One hand played with the mouse against the stand-in game server on
// loopback (tools/table-server/scripts/hand_by_clicks.txt): the bid, a play,
// a pass and the ready button, each frame checked by the server.
#include <gtest/gtest.h>

#include <sstream>

#include "core/client.h"
#include "core/main_form.h"
#include "support/served_client.h"
#include "support/table_scripts.h"
#include "support/ui_driver.h"

namespace qv::tools {
namespace {

TEST(HandByClicks, BidPlayPassAndReady) {
  test::ServedClient run({.realClock = true, .script = ParseScript(ReadTableScript("hand_by_clicks.txt"))});
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  test::UiDriver ui{c.desktop};

  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.BeginHand();

  // The bid offer: the call button answers it.
  ASSERT_TRUE(run.RunUntil([&] { return t.btnJiaofen(0).Visible(); })) << run.log.str();
  EXPECT_EQ(c.game.custom[0].cardCount, 17);
  EXPECT_TRUE(t.btnJiaofen(3).Visible()) << "with the decline button";
  ASSERT_TRUE(ui.Click(t.btnJiaofen(0)));
  EXPECT_FALSE(t.btnJiaofen(3).Visible());
  EXPECT_FALSE(t.btnJiaofen(0).Visible());

  // A single 5 on the table: the jack, raised with a click, beats it.
  ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
  Image& jack = run.OwnCard(0x1E000B01);
  ASSERT_TRUE(ui.Click(jack));
  EXPECT_EQ(c.interaction.g_iRaisedCount, 1);
  ASSERT_TRUE(ui.Click(t.Operation(0)));
  EXPECT_EQ(c.game.custom[0].cardCount, 16);

  // An ace on the table: the pass button.
  ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
  ASSERT_TRUE(ui.Click(t.Operation(2)));
  EXPECT_FALSE(t.Operation(2).Visible());

  // The settlement unlocks the ready button.
  ASSERT_TRUE(run.RunUntil([&] { return c.interaction.g_aAnNiuState[2] == 0; })) << run.log.str();
  ASSERT_TRUE(ui.Click(t.AnNiu(2))) << "visible " << t.AnNiu(2).Visible() << " enabled " << t.AnNiu(2).Enabled()
                                     << " window " << t.PassesInput() << " shown " << t.Shown() << " state " << t.WindowState() << " enabled " << t.Enabled() << " container " << t.AnNiu(2).container().PassesInput();
  EXPECT_TRUE(t.OK(0).Visible());
  ASSERT_TRUE(run.RunUntil([&] {
    for (const Frame& f : run.server->Received())
      if (f[3] == MSG_PLAYER_STATE) return true;
    return false;
  })) << run.log.str();
  c.loop.RunFor(200);
  EXPECT_EQ(run.server->Failure(), "") << run.log.str();
}

}  // namespace
}  // namespace qv::tools
