// Players arriving (20), leaving (21) and getting ready (23).
#include <gtest/gtest.h>

#include "core/main_tick.h"
#include "session_fixture.h"

namespace qv {
namespace {

using test::Player;
using test::SeatPlugin;
using test::SessionTable;

TEST(PlayerInfoTest, TheFirstMessageFixesTheOwnFlagAndFlagsMapToSeats) {
  struct Case {
    uint8_t own;       // byte 6 of the first message (also its subject)
    uint8_t subject;   // byte 226 of the second
    int16_t seat;
  } cases[] = {{2, 4, 1}, {2, 1, 2}, {1, 2, 1}, {1, 4, 2}, {4, 1, 1}, {4, 2, 2},
               // The own flag is the byte's low four bits: bit 3 is part of it.
               {8, 2, 1}};
  for (const auto& k : cases) {
    SessionTable s;
    s.Dispatch(SessionTable::Info({"alice", k.own}, k.own));
    EXPECT_EQ(s.c.game.custom[0].seatFlag, k.own);
    EXPECT_EQ(s.c.game.custom[0].name, u"alice");
    Frame other = SessionTable::Info({"bob", k.subject}, 8);  // a later byte 6 is not read
    s.Dispatch(other);
    EXPECT_EQ(s.c.game.custom[0].seatFlag, k.own);
    EXPECT_EQ(s.c.game.custom[k.seat].name, u"bob") << int{k.own} << "/" << int{k.subject};
    EXPECT_EQ(s.c.game.custom[k.seat].seatFlag, k.subject);
    EXPECT_EQ(s.Table().Nid(k.seat).Caption(), u"[] bob");
  }
}

TEST(PlayerInfoTest, AvatarsAndCoinTiers) {
  struct Case {
    const char* avatar;
    int index;
  } cases[] = {
      {"m1", 0}, {"m10", 9}, {"w3", 12}, {"m12", 0}, {"w15", 10}, {"", 0} /* "m1" */,
      // Texts that name no picture show the set's first.
      {"m0", 0}, {"w0", 10}, {"mx", 0}, {"m1x", 0}, {"w1234", 10}, {"x", 0},
  };
  for (const auto& k : cases) {
    SessionTable s;
    s.Dispatch(SessionTable::Info({"alice", 1, 5000, k.avatar}));
    EXPECT_EQ(s.c.forms.Score().Tou(0).Tag(), Utf8ToText(std::to_string(k.index))) << k.avatar;
    EXPECT_EQ(s.c.dispatch.g_aSheetPlayers[1][0], Utf8ToText(std::to_string(k.index))) << k.avatar;
    EXPECT_EQ(s.Table().Tou(0).GetPicture().resourceId, 240 + k.index) << k.avatar;
  }
  // Coins 20,000 and 60,000 start tiers 1 and 2; the labels show the coins.
  SessionTable s;
  s.Dispatch(SessionTable::Info({"alice", 1, 60000}));
  EXPECT_EQ(s.Table().Cash(0).Caption(), u"60000金币");
  EXPECT_EQ(s.Table().Nid(0).Caption(), u"[] alice");
}

TEST(PlayerInfoTest, TheThirdArrivalBringsTheTableUpAndClearsIt) {
  SessionTable s;
  MainForm& t = s.Table();
  t.SetWindowState(vbMinimized);
  s.dir->Get(s.lobby)->show = FakeWindowDirectory::Window::Show::Normal;
  s.Dispatch(SessionTable::Info({"alice", 1}));
  s.Dispatch(SessionTable::Info({"bob", 2}));
  EXPECT_EQ(t.WindowState(), vbMinimized);
  EXPECT_EQ(s.c.game.g_iPlayerInfoMsgs, 2);
  s.c.interaction.g_aAnNiuState = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  s.c.forms.Hero().Show();  // another window of the program has the focus
  ASSERT_NE(s.c.desktop.ActiveWindow(), &t);
  s.Dispatch(SessionTable::Info({"carol", 4}));
  EXPECT_EQ(t.WindowState(), vbNormal);
  EXPECT_EQ(s.c.desktop.ActiveWindow(), &t) << "the table has the focus";
  EXPECT_TRUE(s.LobbyMinimised());
  EXPECT_EQ(s.c.game.g_bTableCleared, -1);
  EXPECT_EQ(s.Ticker(0), u"游戏将在15秒内开始");
  // The clearing reset the counter before step 22: its one-time work waits.
  EXPECT_EQ(s.c.game.g_iPlayerInfoMsgs, 0);
  EXPECT_EQ(s.c.interaction.g_aAnNiuState[5], -1);
  // A seat described again counts again (no clearing while cleared).
  t.Sysmsg(0).Clear();
  s.Dispatch(SessionTable::Info({"bob", 2}));
  s.Dispatch(SessionTable::Info({"bob", 2}));
  s.Dispatch(SessionTable::Info({"bob", 2}));
  EXPECT_EQ(s.c.dispatch.g_iPlayersPresent, 6);
  EXPECT_EQ(s.c.game.g_iPlayerInfoMsgs, 4);
  EXPECT_EQ(s.c.interaction.g_aAnNiuState[5], 0);
  EXPECT_EQ(s.c.interaction.g_aAnNiuState[6], 0);
  EXPECT_EQ(s.Ticker(0), u"");
  // A table the boss key hid takes no focus and stays hidden.
  SessionTable hidden;
  hidden.Table().Hide();
  ASSERT_NO_THROW(hidden.SeatThree());
  EXPECT_FALSE(hidden.Table().Visible());
  EXPECT_EQ(hidden.c.dispatch.g_iPlayersPresent, 3);
}

TEST(PlayerInfoTest, ThePluginHearsOfEverySeatedPlayerWithCoins) {
  struct Case {
    const char* label;
    int16_t state;        // before the message
    uint8_t byte255;
    double coins;
    uint32_t credit;
    bool answer;          // SetUserinfo's result
    int16_t stateAfter;
    std::vector<std::string> calls;
    bool avatarShown;
  } cases[] = {
      {"running, seat 1", 1, 0, 5000, 7, true, 1,
       {"ClearUser 1", "SetUserinfo bob bob 2 1 1 1 lvl m2"}, true},
      {"no credit", 1, 0, 5000, 0, true, 1, {"ClearUser 1", "SetUserinfo bob bob 2 1 0 1 lvl m2"}, true},
      {"no coins", 1, 0, 0, 7, true, 1, {"ClearUser 1"}, false},
      {"refused", 1, 0, 5000, 7, false, -1,
       {"ClearUser 1", "SetUserinfo bob bob 2 1 1 1 lvl m2", "InitExit 0"}, true},
      {"byte 255 set", 1, 1, 5000, 7, true, -1, {"ClearUser 1", "SetUserinfo bob bob 2 1 1 1 lvl m2"}, true},
      {"unavailable, object kept", -1, 0, 5000, 7, true, -1, {"SetUserinfo bob bob 2 1 1 1 lvl m2"}, true},
  };
  for (const auto& k : cases) {
    SessionTable s;
    s.c.launch.Prop_swicth = 1;
    s.Dispatch(SessionTable::Info({"alice", 1}));
    auto p = std::make_unique<SeatPlugin>();
    SeatPlugin* plugin = p.get();
    plugin->answer = k.answer;
    s.c.props.g_oPropDll = std::move(p);
    s.c.props.Prop_GameDllState = k.state;
    Frame f = SessionTable::Info({"bob", 2, k.coins, "m2"});
    f[64] = 1;  // gender
    FramePutU32LE(f, 88, k.credit);
    test::PutText(f, 184, "lvl");
    f[255] = k.byte255;
    s.Table().Tou(1).SetVisible(false);
    s.Dispatch(f);
    EXPECT_EQ(plugin->calls, k.calls) << k.label;
    EXPECT_EQ(s.c.props.Prop_GameDllState, k.stateAfter) << k.label;
    EXPECT_EQ(s.Table().Tou(1).Visible(), k.avatarShown) << k.label;
    EXPECT_TRUE(s.c.props.g_oPropDll) << k.label;
  }
}

// A plug-in that starts.
struct StartingPlugin : SeatPlugin {
  bool Initdll(std::u16string&, std::u16string&, std::u16string_view, int32_t, std::u16string_view, int16_t&,
               int16_t&, int16_t, int16_t) override {
    calls.push_back("Initdll");
    return true;
  }
};

TEST(PlayerInfoTest, ThePluginStartsOnlyWhereTheTableAndTheSwitchAllowIt) {
  struct Case {
    const char* label;
    int16_t swicth;
    uint8_t byte255;
    int16_t countdownsOn;
    int16_t stateAfter;
    std::vector<std::string> calls;  // of the plug-in made at the start
  } cases[] = {
      // The own description's last step opens the camera, which the running
      // plug-in is told of.
      {"allowed, logged in", 1, 0, -1, 1, {"Initdll", "SetUserinfo alice alice 1 0 1 0  m1", "rec_state 2 0"}},
      {"before the login reply", 1, 0, 0, -1, {}},
      {"switched off", 0, 0, -1, -1, {}},
      {"refused by the table", 1, 1, -1, -1, {}},
  };
  for (const auto& k : cases) {
    SessionTable s;
    s.c.launch.Prop_swicth = k.swicth;
    s.c.sched.g_bCountdownsOn = k.countdownsOn;
    std::vector<std::string> calls;
    s.c.props.createPropDll = [&](Client&) {
      auto p = std::make_unique<StartingPlugin>();
      p->calls.push_back("made");
      return p;
    };
    Frame f = SessionTable::Info({"alice", 1});
    FramePutU32LE(f, 88, 1);  // credit
    f[255] = k.byte255;
    s.Dispatch(f);
    EXPECT_EQ(s.c.props.Prop_GameDllState, k.stateAfter) << k.label;
    if (k.calls.empty()) {
      EXPECT_FALSE(s.c.props.g_oPropDll) << k.label;
    } else {
      ASSERT_TRUE(s.c.props.g_oPropDll) << k.label;
      std::vector<std::string> want{"made"};
      want.insert(want.end(), k.calls.begin(), k.calls.end());
      // The props calls come first; the own camera's report may follow.
      std::vector<std::string> calls = static_cast<SeatPlugin&>(*s.c.props.g_oPropDll).calls;
      calls.resize(std::min(calls.size(), want.size()));
      EXPECT_EQ(calls, want) << k.label;
    }
  }
}

TEST(PlayerInfoTest, TheBadgeShowsTheSmallestFactor) {
  SessionTable s;
  MainForm& t = s.Table();
  s.Dispatch(SessionTable::Info({"alice", 1, 5000, "m1", false, 300}));
  EXPECT_EQ(t.lbwealth.Caption(), u"300");
  EXPECT_FLOAT_EQ(t.lbwealth.GetFont().size, 12);
  EXPECT_TRUE(t.lbfont(1).Visible());
  s.Dispatch(SessionTable::Info({"bob", 2, 5000, "m1", false, 80}));
  EXPECT_EQ(t.lbwealth.Caption(), u"80");
  EXPECT_FLOAT_EQ(t.lbwealth.GetFont().size, 17);
  EXPECT_FLOAT_EQ(t.lbwealth.Left(), t.Imgwealth.Left() + 52);
  EXPECT_TRUE(t.Imgwealth.Visible());
  // A multiple beyond the valid range changes nothing.
  s.Dispatch(SessionTable::Info({"carol", 4, 5000, "m1", false, static_cast<int32_t>(0x80000000u)}));
  EXPECT_EQ(s.c.dispatch.isWealthMutiple, 80);
  EXPECT_EQ(s.c.game.g_aWealthFactor[2], 0);
  EXPECT_EQ(t.lbwealth.Caption(), u"80");
  // A later player with none hides it; the factors stay.
  s.Dispatch(SessionTable::Info({"carol", 4, 5000, "m1", false, 0}));
  EXPECT_FALSE(t.Imgwealth.Visible());
  EXPECT_EQ(s.c.game.g_aWealthFactor[0], 300);
  // With a multiple again, bob's leaving leaves the smallest of the others.
  s.Dispatch(SessionTable::Info({"carol", 4, 5000, "m1", false, 500}));
  EXPECT_EQ(t.lbwealth.Caption(), u"80");
  s.Dispatch(SessionTable::Named(MSG_PLAYER_REMOVED, "bob"));
  EXPECT_EQ(s.c.game.g_aWealthFactor[1], 0);
  EXPECT_EQ(t.lbwealth.Caption(), u"300");
}

TEST(ReadyTest, MarksGoToEveryDescribedSeatOfTheName) {
  SessionTable s;
  s.SeatThree();
  MainForm& t = s.Table();
  s.c.game.g_bTableCleared = 0;
  for (int i = 0; i < 3; ++i) t.OK(i).SetVisible(false);
  s.Dispatch(SessionTable::Named(MSG_READY, "Bob"));  // byte 15 = 0 and another case
  s.Dispatch([] {
    Frame f = SessionTable::Named(MSG_READY, "Bob");
    f[15] = 1;
    return f;
  }());
  EXPECT_FALSE(t.OK(1).Visible()) << "letter case counts";
  Frame own = SessionTable::Named(MSG_READY, "alice");
  own[15] = 1;
  s.Dispatch(own);
  EXPECT_TRUE(t.OK(0).Visible());
  Frame carol = SessionTable::Named(MSG_READY, "carol");
  carol[15] = 1;
  s.Dispatch(carol);
  EXPECT_TRUE(t.OK(2).Visible());
  EXPECT_EQ(s.c.game.g_bTableCleared, 0) << "the own mark does not count";
  Frame bob = SessionTable::Named(MSG_READY, "bob");
  bob[15] = 1;
  s.Dispatch(bob);
  EXPECT_EQ(s.c.game.g_bTableCleared, -1);
  // Byte 15 = 0 with both marks up clears again before the first deal; after it, never.
  s.c.game.g_bTableCleared = 0;
  s.Dispatch(SessionTable::Named(MSG_READY, "nobody"));
  EXPECT_EQ(s.c.game.g_bTableCleared, -1);
  s.c.game.g_bTableCleared = 0;
  s.c.dispatch.g_iInHand = 1;
  s.Dispatch(SessionTable::Named(MSG_READY, "nobody"));
  EXPECT_EQ(s.c.game.g_bTableCleared, 0);
  // Sixteen bytes with no zero are the whole name.
  s.c.game.custom[2].name = u"abcdefghijklmnop";
  t.OK(2).SetVisible(false);
  Frame full = SessionTable::Named(MSG_READY, "abcdefghijklmnopq");
  full[15] = 1;
  s.Dispatch(full);
  EXPECT_TRUE(t.OK(2).Visible());
  // An empty name marks no empty seat: a seat counts only with its nickname.
  SessionTable e;
  e.SeatThree();
  e.c.game.custom[2].name = u"";
  e.Table().Nid(2).SetCaption(u"");
  for (int i = 0; i < 3; ++i) e.Table().OK(i).SetVisible(false);
  Frame nameless = SessionTable::Named(MSG_READY, "");
  nameless[15] = 1;
  e.Dispatch(nameless);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(e.Table().OK(i).Visible()) << "seat " << i;
}

TEST(PlayerRemovedTest, NamesAsTheServerSpellsThem) {
  struct Case {
    const char* label;
    std::string bytes;  // from byte 16
    uint8_t antiCheat;
    const char16_t* seated;  // seat 1's name
    bool emptied;
  } cases[] = {
      {"b o b", std::string("bob\0", 4), 0, u"bob", true},
      {"a o b in an anti-cheat room", std::string("bob\0", 4), 1, u"aob", true},
      {"sixteen bytes", "abcdefghijklmnopq", 0, u"abcdefghijklmnop", true},
      {"a first zero is a character", std::string("\0bob", 4), 0, u"bob", false},
      {"a first zero in an anti-cheat room names nobody", std::string("\0bob", 4), 1, u"", false},
      {"a high byte is its own character", "b\x81", 0, u"b\u0082", false},
  };
  for (const auto& k : cases) {
    SessionTable s;
    s.SeatThree();
    s.c.game.custom[1].name = k.seated;
    Frame f = SessionTable::Named(MSG_PLAYER_REMOVED, k.bytes);
    f[8] = k.antiCheat;
    s.Dispatch(f);
    EXPECT_EQ(s.c.game.custom[1].name.empty(), k.emptied || std::u16string(k.seated).empty()) << k.label;
    EXPECT_EQ(s.Table().Nid(1).Caption().empty(), k.emptied) << k.label;
    EXPECT_EQ(s.c.dispatch.g_iPlayersPresent, k.emptied ? 2 : 3) << k.label;
    EXPECT_EQ(s.c.game.custom[2].name, u"carol") << k.label;
  }
}

TEST(PlayerRemovedTest, TheSeatIsEmptiedAndTheCountdownStartsOnce) {
  ClientOptions o;
  o.secondsSinceMidnight = 9 * 3600 + 5 * 60 + 3;
  SessionTable s(o);
  s.SeatThree();
  MainForm& t = s.Table();
  auto p = std::make_unique<SeatPlugin>();
  SeatPlugin* plugin = p.get();
  s.c.props.g_oPropDll = std::move(p);
  s.c.props.Prop_GameDllState = 1;
  s.c.players.g_aPlayerInfo[2].voiceNo = u"2";
  s.c.players.g_aVoiceSlotUsed[2] = -1;
  s.c.dispatch.g_bTimeLimit = -1;
  t.OK(2).SetVisible(true);
  Frame f = SessionTable::Named(MSG_PLAYER_REMOVED, "carol");
  f[11] = 1;
  s.Dispatch(f);
  EXPECT_EQ(s.Ticker(0), u"carol退出了游戏 9:5:3");
  EXPECT_FALSE(t.OK(2).Visible());
  EXPECT_TRUE(t.Tou(2).GetPicture().IsNothing());
  EXPECT_EQ(t.Cash(2).Caption(), u"");
  EXPECT_EQ(s.c.players.g_aPlayerInfo[2].nickname, u"");
  EXPECT_EQ(s.c.players.g_aPlayerInfo[2].account, u"carol") << "kept";
  EXPECT_EQ(s.c.players.g_aVoiceSlotUsed[2], -1) << "the slot stays marked";
  EXPECT_EQ(s.c.forms.Score().ID(2).Caption(), u"carol") << "the score keeps the player";
  EXPECT_EQ(plugin->calls.back(), "ClearUser 2");
  EXPECT_TRUE(s.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
  EXPECT_EQ(s.c.core.g_iCountdown, 10);
  EXPECT_EQ(t.Number.Caption(), u"10");
  EXPECT_TRUE(t.Number.Visible() && t.Time_Img.Visible());
  EXPECT_TRUE(t.TimerKeepAlive.Enabled());
  // A second removal before the next deal starts no countdown.
  s.c.core.g_iCountdown = 4;
  s.Dispatch(SessionTable::Named(MSG_PLAYER_REMOVED, "bob"));
  EXPECT_EQ(s.c.core.g_iCountdown, 4);

  struct Case {
    uint8_t byte11;
    int16_t fastBid;
    int16_t seconds;
  } cases[] = {{1, 0, 10}, {0, 0, 15}, {2, 0, 15}, {1, -1, 1}, {0, -1, 1}};
  for (const auto& k : cases) {
    SessionTable r;
    r.c.dispatch.g_bTimeLimit = -1;
    r.c.core.g_bFastBid = k.fastBid;
    Frame g = SessionTable::Named(MSG_PLAYER_REMOVED, "nobody");
    g[11] = k.byte11;
    r.Dispatch(g);
    EXPECT_EQ(r.c.core.g_iCountdown, k.seconds) << int{k.byte11} << " " << k.fastBid;
  }
}

TEST(PlayerRemovedTest, TheOwnNameEndsWithoutTheLobbyAndWatchingEndsAfterTheBox) {
  {
    SessionTable s;
    s.SeatThree();
    s.dir->Get(s.lobby)->show = FakeWindowDirectory::Window::Show::Minimized;
    EXPECT_THROW(s.Dispatch(SessionTable::Named(MSG_PLAYER_REMOVED, "alice")), ProcessEnded);
    EXPECT_TRUE(s.LobbyMinimised()) << "no restore";
    EXPECT_EQ(s.c.game.custom[1].name, u"bob");
  }
  {
    SessionTable s;
    s.SeatThree();
    s.c.launch.g_bSpectator = -1;
    s.c.dispatch.g_bTimeLimit = -1;
    s.Table().TimerKeepAlive.SetEnabled(false);
    EXPECT_THROW(s.Dispatch(SessionTable::Named(MSG_PLAYER_REMOVED, "bob")), ProcessEnded);
    EXPECT_EQ(s.c.game.custom[1].name, u"");
    EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
    EXPECT_TRUE(s.Table().TimerKeepAlive.Enabled());
    ASSERT_EQ(s.c.msgbox.Shown().size(), 1u);
    EXPECT_EQ(s.c.msgbox.Shown()[0].text, u"有用户退出，旁观结束！");
  }
}

}  // namespace
}  // namespace qv
