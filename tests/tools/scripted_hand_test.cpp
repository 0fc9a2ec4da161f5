// Whole hands against the stand-in game server: the client's full start-up
// in this process on the virtual clock, the server on the same loop over
// real loopback TCP playing a script of tools/table-server/scripts, a lobby
// window present. Every answer of the player comes from the countdowns; the
// server checks each client frame as it comes.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/client.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "game/panel_forms.h"
#include "platform/text/gbk.h"
#include "support/served_client.h"

namespace qv::tools {
namespace {

// The virtual clock, the server's log kept; the script by its file name.
struct ScriptedHand : test::ServedClient {
  explicit ScriptedHand(const std::string& script)
      : ServedClient({.realPollMicros = 200, .script = LoadScript(std::string(QV_TABLE_SCRIPTS) + "/" + script)}) {}
  // The client frames the server saw, keep-alives left out.
  std::vector<std::pair<int, int>> Sent() const {
    std::vector<std::pair<int, int>> out;
    for (const Frame& f : server->Received())
      if (f[kFrameMsgNo] != MSG_KEEP_ALIVE) out.emplace_back(f[kFrameMsgNo], f[15]);
    return out;
  }
  bool LobbyGot(uint32_t msg) const {
    for (const WindowMessage& m : dir->Get(lobby)->received)
      if (m.msg == msg) return true;
    return false;
  }
  // The lobby's leave, posted to the table window.
  void LobbyLeaves() { dir->PostMessageA(c->core.g_iTableDirectoryHandle, HALLMSG_LEAVE, 0, 0); }
};

TEST(ScriptedHand, AWholeHandPlayedByTheCountdowns) {
  ScriptedHand h("hand.txt");
  Client& c = *h.c;
  MainForm& t = c.forms.MainForm();

  // The deal.
  ASSERT_TRUE(h.RunUntil([&] { return c.game.g_bGameRunning == -1; })) << h.log.str();
  EXPECT_EQ(c.game.custom[0].seatFlag, 1);
  EXPECT_EQ(c.game.custom[0].cardCount, 17);
  EXPECT_TRUE(h.LobbyGot(HALLMSG_HAND_STARTED));
  EXPECT_FALSE(t.TimerKeepAlive.Enabled());
  EXPECT_EQ(c.dispatch.g_sFeeText, u"服务费");
  EXPECT_EQ(static_cast<uint32_t>(c.dispatch.g_iGameSerial), 0x000001FFu);

  // The offer to alice: the call and pass buttons, 10 seconds.
  ASSERT_TRUE(h.RunUntil([&] { return c.core.g_bBidPending == -1; })) << h.log.str();
  EXPECT_TRUE(t.btnJiaofen(0).Visible() && t.btnJiaofen(3).Visible());
  EXPECT_FALSE(t.btnJiaofen(1).Visible() || t.btnJiaofen(2).Visible());
  // Ten seconds; the countdown's stamp is that of its last counted second
  // (before the deal's animation), so the first check may count at once.
  EXPECT_TRUE(t.Number.Caption() == u"10" || t.Number.Caption() == u"9") << TextToUtf8(t.Number.Caption());

  // bob's call: his marker and bubble, his 19 cards.
  ASSERT_TRUE(h.RunUntil([&] { return c.game.custom[1].isLandlord == -1; })) << h.log.str();
  EXPECT_EQ(c.game.custom[1].cardCount, 19);
  EXPECT_TRUE(t.UcDiZhu.Visible());
  EXPECT_FLOAT_EQ(t.UcDiZhu.Left(), 150);
  EXPECT_TRUE(t.Speak(1).Visible());
  EXPECT_EQ(t.Speak(1).GetPicture().resourceId, 730);

  // carol's pass shown, then alice's turn of 2 seconds.
  ASSERT_TRUE(h.RunUntil([&] { return c.interaction.g_bMyTurn == -1; })) << h.log.str();
  EXPECT_TRUE(t.Speak(2).Visible());
  EXPECT_EQ(t.Speak(2).GetPicture().resourceId, 867);
  EXPECT_EQ(c.core.g_iCountdown, 2);
  EXPECT_TRUE(t.Operation(2).Visible());

  // The sheet and the countdown to the next hand.
  ASSERT_TRUE(h.RunUntil([&] { return c.forms.IsLoaded(u"Score") && c.forms.Score().Visible(); })) << h.log.str();
  EXPECT_FALSE(c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
  EXPECT_TRUE(c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
  EXPECT_GE(c.core.g_iCountdown, 14) << "15 seconds, its first perhaps counted already";
  EXPECT_LE(c.core.g_iCountdown, 15);

  // The ready at its end, then the lobby's leave.
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(MSG_PLAYER_STATE) >= 2; })) << h.log.str();
  h.LobbyLeaves();
  ASSERT_TRUE(h.RunUntil([&] { return h.server->Finished(); })) << h.log.str();
  EXPECT_EQ(h.Sent(), (std::vector<std::pair<int, int>>{{MSG_LOGIN, 0},
                                                        {MSG_PLAYER_STATE, 1},
                                                        {MSG_BID_ANSWER, 0},
                                                        {MSG_PLAY_CARDS, 1},
                                                        {MSG_PLAYER_STATE, 1},
                                                        {MSG_PLAYER_STATE, 0}}))
      << h.log.str();
}

TEST(ScriptedHand, AliceCallsAndHerLeadTimesOutIntoHerLastCard) {
  ScriptedHand h("landlord.txt");
  Client& c = *h.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(h.RunUntil([&] { return c.game.custom[0].isLandlord == -1; })) << h.log.str();
  const SeatRecord& own = c.game.custom[0];
  ASSERT_EQ(own.cardCount, 19);
  // The bottom cards, the jokers, join the hand and the rank sort lowers
  // every card: the big joker leads, then the small one; the lowest card is
  // last (the one a timed-out lead plays).
  EXPECT_EQ(own.cards[0].code, static_cast<int32_t>(0x36001101));
  EXPECT_EQ(own.cards[1].code, static_cast<int32_t>(0x35001001));
  EXPECT_EQ(own.cards[18].code, static_cast<int32_t>(0x03000401));
  for (int i = 0; i < 2; ++i) {
    const int picture = RANK_BIG_JOKER - i;  // the jokers' picture codes, 17 and 16
    EXPECT_EQ(t.cardImage0(own.cards[i].slot).GetPicture().resourceId,
              std::stoi(TextToUtf8(c.layout.g_aCardPicIds[static_cast<size_t>(picture)])))
        << "joker " << i << " shows its face";
  }
  EXPECT_EQ(t.WindowState(), vbNormal) << "the jokers are cards: the table stays";
  EXPECT_TRUE(t.Visible());
  int raised = 0;
  for (int i = 0; i < own.cardCount; ++i) raised += t.cardImage0(own.cards[i].slot).Top() < c.game.g_iCardTop;
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(t.UcDiZhu.Visible());
  EXPECT_FLOAT_EQ(t.UcDiZhu.Left(), 130);
  EXPECT_FLOAT_EQ(t.UcDiZhu.Top(), 527);
  EXPECT_FALSE(t.Speak(1).Visible() || t.Speak(2).Visible()) << "the own call shows no bubble";
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(MSG_PLAY_CARDS) == 1; })) << h.log.str();
  EXPECT_EQ(own.cardCount, 18);
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(MSG_PLAYER_STATE) >= 2; })) << h.log.str();
  h.LobbyLeaves();
  ASSERT_TRUE(h.RunUntil([&] { return h.server->Finished(); })) << h.log.str();
}

TEST(ScriptedHand, ALinkBrokenMidHandComesBackWithTheSerialAndTheHandGoesOn) {
  ScriptedHand h("reconnect.txt");
  Client& c = *h.c;
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(MSG_RECONNECT) == 1; })) << h.log.str();
  ASSERT_TRUE(h.RunUntil([&] { return c.interaction.g_bMyTurn == -1; })) << h.log.str();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(MSG_PLAYER_STATE) >= 2; })) << h.log.str();
  h.LobbyLeaves();
  ASSERT_TRUE(h.RunUntil([&] { return h.server->Finished(); })) << h.log.str();
  EXPECT_EQ(h.Sent(), (std::vector<std::pair<int, int>>{{MSG_LOGIN, 0},
                                                        {MSG_PLAYER_STATE, 1},
                                                        {MSG_BID_ANSWER, 0},
                                                        {MSG_RECONNECT, 0},
                                                        {MSG_PLAY_CARDS, 1},
                                                        {MSG_PLAYER_STATE, 1},
                                                        {MSG_PLAYER_STATE, 0}}))
      << h.log.str();
}

TEST(ScriptedHand, BobQuitsTheClientLeavesThenCloses) {
  ScriptedHand h("quit.txt");
  ASSERT_TRUE(h.RunUntil([&] { return h.server->Finished(); })) << h.log.str();
  EXPECT_EQ(h.Sent(), (std::vector<std::pair<int, int>>{{MSG_LOGIN, 0}, {MSG_PLAYER_STATE, 1}, {MSG_PLAYER_STATE, 0}}))
      << h.log.str();
  EXPECT_TRUE(h.server->ClientLeft());
}

TEST(ScriptedHand, TheServerClosesTheTableTheClientClosesWithoutALeave) {
  ScriptedHand h("closed.txt");
  ASSERT_TRUE(h.RunUntil([&] { return h.server->Finished(); })) << h.log.str();
  EXPECT_EQ(h.Sent(), (std::vector<std::pair<int, int>>{{MSG_LOGIN, 0}, {MSG_PLAYER_STATE, 1}})) << h.log.str();
}

TEST(ScriptedHand, CoinsChangedMidHandTheSheetKeepsTheDealsCoins) {
  ScriptedHand h("coins.txt");
  Client& c = *h.c;
  ASSERT_TRUE(h.RunUntil([&] { return c.game.g_bGameRunning == -1; })) << h.log.str();
  const double atDeal = c.players.g_aPlayerInfo[0].coins;
  ASSERT_TRUE(h.RunUntil([&] { return c.players.g_aPlayerInfo[0].coins != atDeal; })) << h.log.str();
  EXPECT_EQ(c.players.g_aPlayerInfo[0].coins, atDeal + 700);
  EXPECT_EQ(c.dispatch.g_aInitialCoins[0], atDeal);
  ASSERT_TRUE(h.RunUntil([&] { return c.forms.IsLoaded(u"Score") && c.forms.Score().Visible(); })) << h.log.str();
  const std::u16string initial = u"初始：" + Utf8ToText(std::to_string(static_cast<long long>(atDeal)));
  bool found = false;
  for (const std::u16string& line : c.forms.Score().State(0).Items()) found |= line.find(initial) != std::u16string::npos;
  EXPECT_TRUE(found) << TextToUtf8(initial);
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(MSG_PLAYER_STATE) >= 2; })) << h.log.str();
  h.LobbyLeaves();
  ASSERT_TRUE(h.RunUntil([&] { return h.server->Finished(); })) << h.log.str();
}

}  // namespace
}  // namespace qv::tools
