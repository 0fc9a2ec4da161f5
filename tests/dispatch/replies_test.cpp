// The login and reconnect replies, chat frames and coin changes.
#include <gtest/gtest.h>

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "core/lobby_link.h"
#include "core/main_tick.h"
#include "session_fixture.h"

namespace qv {
namespace {

using test::Player;
using test::SeatPlugin;
using test::SessionTable;

Frame Reply(uint8_t msgNo, uint8_t result) {
  Frame f = NewFrame(msgNo);
  f[15] = result;
  return f;
}

TEST(LoginReplyTest, EveryResultStartsTheKeepAliveAndDropsTheParkedFrames) {
  struct Case {
    uint8_t result;
    const char16_t* line;  // the first ticker line after it
    bool ends;
  } cases[] = {
      {1, u"连接服务器成功！", false},
      {2, u"启动游戏失败，请重新在大厅就座后进入游戏！", true},
      {0, u"验证错误，请重新在大厅就座后进入游戏！", true},
      {3, u"验证错误，请重新在大厅就座后进入游戏！", true},
      {255, u"验证错误，请重新在大厅就座后进入游戏！", true},
  };
  for (const auto& k : cases) {
    SessionTable s;
    s.c.sched.g_bParkMsg45A = s.c.sched.g_bParkMsg45B = -1;
    s.c.sched.g_aParkedFrameA[3] = MSG_PROP_REQUEST;
    s.c.sched.g_bHoldMsg21 = -1;
    s.c.dispatch.g_iInHand = 1;
    s.c.core.g_bFastBid = -1;
    bool ended = false;
    try {
      s.Dispatch(Reply(MSG_LOGIN, k.result));
    } catch (const ProcessEnded&) {
      ended = true;
    }
    EXPECT_EQ(ended, k.ends) << int{k.result};
    EXPECT_TRUE(s.Table().TimerKeepAlive.Enabled()) << int{k.result};
    EXPECT_EQ(s.Table().TimerKeepAlive.Interval(), 5000);
    EXPECT_EQ(s.c.sched.g_bParkMsg45A, 0);
    EXPECT_EQ(s.c.sched.g_aParkedFrameA[3], 0) << "dropped, not sent";
    EXPECT_EQ(s.c.sched.g_bHoldMsg21, 0);
    EXPECT_EQ(s.c.dispatch.g_iInHand, 0);
    EXPECT_EQ(s.c.dispatch.g_bTimeLimit, -1);
    EXPECT_EQ(s.c.core.g_bFastBid, 0);
    EXPECT_EQ(s.Ticker(0), k.line) << int{k.result};
    EXPECT_EQ(s.LobbyMessages(), std::vector<uint32_t>{k.ends ? HALLMSG_CONNECT : HALLMSG_CONNECTED})
        << int{k.result};
    EXPECT_EQ(s.c.sched.g_bReconnectAllowed, k.ends ? 0 : -1);
    EXPECT_EQ(s.c.sched.g_bCountdownsOn, k.ends ? 0 : -1);
  }
}

TEST(LoginReplyTest, AnAcceptedLoginOpensTheTable) {
  SessionTable s;
  MainForm& t = s.Table();
  t.Sysmsg(0).AddItem(u"正在连接服务器...");
  t.Sysmsg(1).AddItem(u"old");
  for (int i : {0, 19, 20}) t.cardImage1(i).SetVisible(true);
  s.c.chat.g_sWhisperPrefix = u"你对bob说 ：";
  s.c.chat.g_iWhisperSeat = 2;
  t.Chat.SetText(u"你对bob说 ：hi");
  s.c.players.g_aVoiceSlotUsed = {-1, -1, -1, -1};
  s.c.dispatch.g_sShufflePage = u"kept";
  Frame f = Reply(MSG_LOGIN, LOGIN_OK);
  f[11] = 25;
  s.Dispatch(f);
  EXPECT_EQ(t.Sysmsg(0).Items(), std::vector<std::u16string>{u"正在连接服务器..."}) << "a shown line stays alone";
  EXPECT_EQ(t.Sysmsg(1).Items(), std::vector<std::u16string>{u"欢迎进入www.quonvale.example"});
  EXPECT_FALSE(t.cardImage1(0).Visible());
  EXPECT_FALSE(t.cardImage1(19).Visible());
  EXPECT_TRUE(t.cardImage1(20).Visible()) << "images 20-26 are left";
  EXPECT_EQ(s.c.chat.g_sWhisperPrefix, u"");
  EXPECT_EQ(s.c.chat.g_iWhisperSeat, 0);
  EXPECT_EQ(t.Chat.Text(), u"");
  EXPECT_EQ(s.c.players.g_aVoiceSlotUsed, (std::array<int16_t, 4>{-1, 0, 0, 0})) << "voice slots 1-3 freed";
  EXPECT_EQ(s.c.core.g_iIdleTurnLimit, 2);
  EXPECT_EQ(s.c.core.g_iTurnSeconds, 25);
  // No page address: the upper banner and the seat-change page stay.
  EXPECT_TRUE(t.WebBrowser1.Navigations().empty());
  EXPECT_EQ(s.c.dispatch.g_sShufflePage, u"kept");
  EXPECT_EQ(t.WebBrowser2.Navigations(), std::vector<std::u16string>{u"http://ad.quonvale.example/ad/adskelv.php"});
  EXPECT_TRUE(t.WebBrowser2.Visible());
}

TEST(LoginReplyTest, APageAddressFillsTheBannerAndTheSeatChangePage) {
  SessionTable s;
  s.c.core.g_bAutoPlay = -1;
  Frame f = Reply(MSG_LOGIN, LOGIN_OK);
  f[11] = 25;
  std::string address = "http://x.example/" + std::string(83, 'a');  // all 100 bytes, no zero
  ASSERT_EQ(address.size(), 100u);
  test::PutText(f, 16, address);
  f[116] = 'z';  // beyond the field
  s.Dispatch(f);
  const std::u16string page = Utf8ToText(address);
  EXPECT_EQ(s.c.core.g_iTurnSeconds, 2) << "auto play";
  EXPECT_EQ(s.c.dispatch.g_sShufflePage, page + u".gamead");
  EXPECT_EQ(s.Table().WebBrowser1.Navigations(), std::vector<std::u16string>{page});
  EXPECT_FLOAT_EQ(s.Table().WebBrowser1.Left(), s.c.desktop.ScreenWidthTwips()) << "loads out of sight";
  EXPECT_TRUE(s.Table().WebBrowser1.Visible());
}

TEST(ReconnectReplyTest, AcceptedGoesOnAndRefusedEnds) {
  {
    SessionTable s;
    SeatPlugin* plugin = nullptr;
    auto p = std::make_unique<SeatPlugin>();
    plugin = p.get();
    s.c.props.g_oPropDll = std::move(p);
    s.c.props.Prop_GameDllState = 1;
    s.c.net.g_aEchoBytes = {7, 8};
    Frame f = Reply(MSG_RECONNECT_REPLY, 1);
    f[260] = 1;
    s.Dispatch(f);
    s.Dispatch(f);  // twice as once
    EXPECT_EQ(s.c.sched.g_bCountdownsOn, -1);
    EXPECT_EQ(s.c.core.g_bReconnected, -1);
    EXPECT_EQ(s.Table().Sysmsg(0).Items(), std::vector<std::u16string>{u"正在重连服务器，请等待...！"});
    EXPECT_EQ(plugin->calls, (std::vector<std::string>{"rec_state 3 -1", "rec_state 3 -1"}));
    EXPECT_EQ(s.c.net.g_aEchoBytes[0], 7);
  }
  for (bool minimised : {false, true}) {
    SessionTable s;
    if (minimised) s.Table().SetWindowState(vbMinimized);
    s.dir->Get(s.lobby)->show = FakeWindowDirectory::Window::Show::Minimized;
    EXPECT_THROW(s.Dispatch(Reply(MSG_RECONNECT_REPLY, 0)), ProcessEnded);
    EXPECT_FALSE(s.LobbyMinimised()) << "restored";
    EXPECT_EQ(s.NoticeShown(), !minimised);
    if (!minimised) {
      EXPECT_EQ(s.Notice().Label1.Caption(), u"重连服务器失败，退出后请重新入座！");
    }
  }
}

TEST(ChatBranchTest, PluginKindsGoToThePluginAndTheRestToTheChat) {
  struct Case {
    uint32_t kind;
    int16_t pluginState;
    bool toPlugin;
    bool shown;
  } cases[] = {
      {260, 1, true, false}, {272, 2, true, false}, {260, 0, false, false}, {272, -1, false, false},
      {2305, 1, false, false},  // a dialect notice: the voice code, no line
      {0, 1, false, true},     {271, 1, false, true}, {273, 0, false, true},
      {0x80000000u, 1, false, true},
  };
  for (const auto& k : cases) {
    SessionTable s;
    s.SeatThree();
    auto p = std::make_unique<SeatPlugin>();
    SeatPlugin* plugin = p.get();
    s.c.props.g_oPropDll = std::move(p);
    s.c.props.Prop_GameDllState = k.pluginState;
    s.c.forms.Talk().Text1.Clear();
    Frame f = NewFrame(MSG_CHAT, 2);
    if (k.kind == CHAT_KIND_DIALECT)
      f[16] = 2;  // dialect number 0 reads as voice code "0010"
    else
      test::PutText(f, 16, "bob hi");
    FramePutU32BE(f, kFrameChatKind, k.kind);
    s.Dispatch(f);
    EXPECT_EQ(plugin->frames.size(), k.toPlugin ? 1u : 0u) << k.kind;
    EXPECT_EQ(s.c.forms.Talk().Text1.ListCount() > 0, k.shown) << k.kind;
    if (k.kind == CHAT_KIND_DIALECT) {
      EXPECT_EQ(s.c.players.g_aPlayerInfo[1].voiceCode, u"0010");
    }
  }
}

TEST(CoinsTest, ChangesFloorAtZeroAndFindOnlyDescribedSeats) {
  SessionTable s;
  s.SeatThree();
  MainForm& t = s.Table();
  auto coins = [](uint8_t msgNo, uint8_t sign, uint64_t amount, const std::string& account = "") {
    Frame f = NewFrame(msgNo);
    f[16] = sign;
    for (int i = 0; i < 8; ++i) f[17 + i] = static_cast<uint8_t>(amount >> (8 * i));
    test::PutText(f, 25, account);
    return f;
  };
  s.c.players.g_aPlayerInfo[0].coins = 300;
  s.Dispatch(coins(MSG_COINS_SELF, 1, 500));
  EXPECT_EQ(t.Cash(0).Caption(), u"0金币");
  s.c.players.g_aPlayerInfo[0].coins = 300;
  s.Dispatch(coins(MSG_COINS_SELF, 0, 200));
  EXPECT_EQ(t.Cash(0).Caption(), u"500金币");
  s.Dispatch(coins(MSG_COINS_SELF, 0, 1ull << 60));
  EXPECT_EQ(t.Cash(0).Caption(), u"1152921504606847488金币") << "full digits, never an exponent";

  s.Dispatch(coins(MSG_COINS_OTHER, 0, 1500, "carol"));
  EXPECT_EQ(t.Cash(2).Caption(), u"6500金币");
  EXPECT_EQ(t.Cash(1).Caption(), u"5000金币");
  s.Dispatch(coins(MSG_COINS_OTHER, 0, 100, "alice"));
  EXPECT_EQ(t.Cash(0).Caption(), u"1152921504606847488金币") << "92 never finds the own seat";
  // A player who left keeps an account in the record; the empty seat shows no coins.
  s.Dispatch(test::SessionTable::Named(MSG_PLAYER_REMOVED, "bob"));
  s.Dispatch(coins(MSG_COINS_OTHER, 0, 100, "bob"));
  EXPECT_EQ(t.Cash(1).Caption(), u"");
  s.c.players.g_aPlayerInfo[1].account.clear();
  s.Dispatch(coins(MSG_COINS_OTHER, 0, 100, ""));
  EXPECT_EQ(t.Cash(1).Caption(), u"") << "an empty account matches no empty seat";
}

}  // namespace
}  // namespace qv
