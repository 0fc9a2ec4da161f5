#include "core/main_tick.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "core/client.h"
#include "core/login_task.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "core/waits.h"
#include "support/loopback.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv {
namespace {

// Records the frames the dispatcher hands the props plug-in, with the time.
struct TimedFrameRecorder : PropDll {
  Client& c;
  std::vector<std::pair<uint8_t, int64_t>> got;
  std::function<void()> onRec;
  explicit TimedFrameRecorder(Client& client) : c(client) {}
  void Rec_MSG(Frame& f) override {
    got.emplace_back(f[kFrameMsgNo], c.loop.NowMicros() / 1000);
    if (onRec) onRec();
  }
  void rec_state(int16_t, int16_t, int16_t) override {}
};

struct Tick {
  explicit Tick(ClientOptions o = {}) : c(o) {
    FillPictureTables(c);
    dir = static_cast<FakeWindowDirectory*>(c.windows.get());
    lobby = dir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    // The play area as the start-up lays it out: giving the table up clears it.
    LayoutSeatArea(c);
    LayoutPlayArea(c);
    c.forms.MainForm().TimerBong.SetEnabled(true);
  }
  Client c;
  FakeWindowDirectory* dir;
  HWND lobby;
  TimedFrameRecorder* UsePlugin() {
    auto p = std::make_unique<TimedFrameRecorder>(c);
    auto* raw = p.get();
    c.props.g_oPropDll = std::move(p);
    c.props.Prop_GameDllState = 1;
    return raw;
  }
  void Receive(const Frame& f) {  // as the data-arrival event stores it
    for (uint8_t b : f) {
      c.net.g_aRecvRing[c.net.g_iRecvWritePos] = b;
      c.net.g_iRecvWritePos = (c.net.g_iRecvWritePos + 1) % kRingSize;
    }
    if (!c.sched.g_aTaskEnabled[TASK_RECEIVE]) ArmTask(c.sched, TASK_RECEIVE);
  }
  std::vector<int64_t> LobbyCommands() {
    std::vector<int64_t> out;
    for (const auto& m : dir->Get(lobby)->received)
      if (m.msg == WM_SYSCOMMAND) out.push_back(m.wParam);
    return out;
  }
};

TEST(MainTickTest, KeepAliveEveryFiveSecondsWhileItsTimerRuns) {
  Tick t;
  t.c.game.custom[0].seatFlag = 2;
  t.c.forms.MainForm().TimerKeepAlive.SetEnabled(true);
  t.c.loop.RunFor(20'000);
  EXPECT_EQ(RingWaiting(t.c.net.g_iSendWritePos, t.c.net.g_iSendReadPos), 4 * kFrameSize);  // not connected: they wait
  EXPECT_EQ(t.c.net.g_aSendRing[3], MSG_KEEP_ALIVE);
  EXPECT_EQ(t.c.net.g_aSendRing[6], 2);
  t.c.forms.MainForm().TimerKeepAlive.SetEnabled(false);
  t.c.loop.RunFor(20'000);
  EXPECT_EQ(RingWaiting(t.c.net.g_iSendWritePos, t.c.net.g_iSendReadPos), 4 * kFrameSize);
}

TEST(MainTickTest, ChatButtonFlashesThenRestsOnItsNormalPicture) {
  Tick t;
  Image& button = t.c.forms.MainForm().AnNiu(1);
  button.SetPicture(Picture{});  // so the first flash shows as a change
  std::vector<int32_t> shown;
  t.c.sched.g_iChatFlashCount = 5;
  ArmTask(t.c.sched, TASK_FLASH);
  for (int firing = 0; firing < 60; ++firing) {
    int32_t before = button.GetPicture().resourceId;
    t.c.loop.RunFor(50);
    if (t.c.sched.g_aTaskTicks[TASK_FLASH] == 0 && button.GetPicture().resourceId != before) shown.push_back(button.GetPicture().resourceId);
    if (firing == 46) {
      EXPECT_TRUE(t.c.sched.g_aTaskEnabled[TASK_FLASH]);
    }
  }
  // Entries 2, 3, 2, 3, 2 of the button table 400 ms apart, then 2 once more.
  EXPECT_EQ(shown, (std::vector<int32_t>{152, 153, 152, 153, 152}));
  EXPECT_EQ(button.GetPicture().resourceId, 152);
  EXPECT_FALSE(t.c.sched.g_aTaskEnabled[TASK_FLASH]);
  EXPECT_EQ(t.c.sched.g_iChatFlashCount, 0);
}

TEST(MainTickTest, SilenceDuringAGameGivesUpTheTableAtTheFiveThousandthLook) {
  Tick t;
  t.c.game.g_bGameRunning = -1;
  ArmTask(t.c.sched, TASK_RECEIVE);
  t.c.loop.RunFor(100);
  EXPECT_EQ(t.c.sched.g_iRecvSilenceTicks, 1);
  t.c.loop.RunFor(4998 * 100);
  EXPECT_EQ(t.c.sched.g_iRecvSilenceTicks, 4999);
  EXPECT_TRUE(t.LobbyCommands().empty());
  t.c.loop.RunFor(100);
  EXPECT_EQ(t.LobbyCommands(), (std::vector<int64_t>{SC_RESTORE}));
  EXPECT_EQ(t.c.forms.MainForm().WindowState(), vbMinimized);
  EXPECT_EQ(t.c.sched.g_iRecvSilenceTicks, 0);

  // A frame resets the count: the next give-up comes 5,000 looks after it.
  t.c.game.g_bGameRunning = -1;  // a new game
  t.c.sched.g_iRecvSilenceTicks = 4990;
  t.Receive(NewFrame(99));
  t.c.loop.RunFor(100);
  EXPECT_EQ(t.c.sched.g_iRecvSilenceTicks, 0);
  t.c.loop.RunFor(4999 * 100);
  EXPECT_EQ(t.LobbyCommands().size(), 1u);
  t.c.loop.RunFor(100);
  EXPECT_EQ(t.LobbyCommands().size(), 2u);

  // With the lobby gone the 5,000th look ends the process.
  t.dir->Remove(t.lobby);
  t.c.game.g_bGameRunning = -1;  // giving up the table ended the game
  ArmTask(t.c.sched, TASK_RECEIVE);
  t.c.sched.g_iRecvSilenceTicks = 4999;
  EXPECT_THROW(t.c.loop.RunFor(200), ProcessEnded);
}

TEST(MainTickTest, HeldRemovalNoticeKeepsTheRingWaiting) {
  Tick t;
  TimedFrameRecorder* plugin = t.UsePlugin();
  Frame removed = NewFrame(MSG_PLAYER_REMOVED);
  removed[260] = 0x21;
  Frame behind = NewFrame(99);
  behind[260] = 0x99;
  t.c.sched.g_bHoldMsg21 = -1;
  t.Receive(removed);
  t.Receive(behind);
  t.c.loop.RunFor(1000);
  EXPECT_TRUE(plugin->got.empty());
  EXPECT_EQ(t.c.net.g_aEchoBytes[0], 0);  // never dispatched
  EXPECT_EQ(t.c.net.g_iRecvReadPos, 0);
  t.c.sched.g_bHoldMsg21 = 0;
  t.c.loop.RunFor(200);
  ASSERT_EQ(plugin->got.size(), 1u);  // the removal notice went to its own branch
  EXPECT_EQ(plugin->got[0].first, 99);
  EXPECT_EQ(t.c.net.g_aEchoBytes[0], 0x99);
}

TEST(MainTickTest, WatchdogOpensTheReconnectWindowOnceWhenAllowed) {
  Tick t;
  ArmTask(t.c.sched, TASK_WATCHDOG);
  t.c.loop.RunFor(500);  // not allowed: it keeps looking
  EXPECT_FALSE(t.c.forms.IsLoaded(u"frmReconnect"));
  EXPECT_TRUE(t.c.sched.g_aTaskEnabled[TASK_WATCHDOG]);
  t.c.sched.g_bReconnectAllowed = -1;
  t.c.sched.g_bCountdownsOn = -1;
  t.c.loop.RunFor(50);
  EXPECT_TRUE(t.c.forms.IsLoaded(u"frmReconnect"));
  EXPECT_FALSE(t.c.forms.frmReconnect().Visible());
  EXPECT_FALSE(t.c.sched.g_aTaskEnabled[TASK_WATCHDOG]);
  EXPECT_EQ(t.c.sched.g_bCountdownsOn, 0);

  Tick gone;
  gone.dir->Remove(gone.lobby);
  ArmTask(gone.c.sched, TASK_WATCHDOG);
  EXPECT_THROW(gone.c.loop.RunFor(100), ProcessEnded);
}

TEST(MainTickTest, SpeechPictureHiddenFortyFiringsAfterItsSlotWasArmed) {
  Tick t;
  MainForm& table = t.c.forms.MainForm();
  table.Speak(1).SetVisible(true);
  table.Words.SetVisible(true);
  t.c.sched.g_iSpeakSeat = 1;
  ArmTask(t.c.sched, TASK_BUBBLE);
  t.c.loop.RunFor(39 * 50);
  EXPECT_TRUE(table.Speak(1).Visible());
  t.c.loop.RunFor(50);
  EXPECT_FALSE(table.Speak(1).Visible());
  EXPECT_FALSE(table.Words.Visible());
}

TEST(MainTickTest, AWaitInsideATaskNeverStartsASecondFiring) {
  Tick t;
  TimedFrameRecorder* plugin = t.UsePlugin();
  int inside = 0, maxInside = 0;
  plugin->onRec = [&] {
    maxInside = std::max(maxInside, ++inside);
    WaitMilliseconds(t.c.loop, 500);  // lets events run for ten firings' time
    --inside;
  };
  for (int i = 0; i < 3; ++i) t.Receive(NewFrame(99));
  t.c.loop.RunFor(3000);
  EXPECT_EQ(maxInside, 1);
  ASSERT_EQ(plugin->got.size(), 3u);
  EXPECT_GE(plugin->got[1].second - plugin->got[0].second, 500);
}

TEST(MainTickTest, AFiringStartedInsideAFiringDoesNothing) {
  Tick t;
  TimedFrameRecorder* plugin = t.UsePlugin();
  std::array<int16_t, kTaskSlots> before{}, after{};
  plugin->onRec = [&] {
    before = t.c.sched.g_aTaskTicks;
    TimerBong_Timer(t.c);  // as a wait that lets the timer run would
    after = t.c.sched.g_aTaskTicks;
  };
  t.Receive(NewFrame(99));
  t.c.loop.RunFor(100);
  ASSERT_EQ(plugin->got.size(), 1u);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(t.c.forms.MainForm().TimerBong.Enabled());  // the outer firing gave it back
}

// Against a peer on loopback, on the real clock.
struct LinkedTick : ::testing::Test {
  static ClientOptions Real() {
    ClientOptions o;
    o.virtualClock = false;
    return o;
  }
  Tick t{Real()};
  test::LoopbackPeer peer;
  void Connect() {
    t.c.login.g_aLoginFrame = NewFrame(MSG_LOGIN);
    t.c.login.g_aLoginFrame[14] = 1;
    t.c.net.g_bDirectReceive = -1;
    t.c.Winsock1.RemoteHost = u"127.0.0.1";
    t.c.Winsock1.RemotePort = peer.Port();
    t.c.Winsock1.Connect();
    ArmTask(t.c.sched, TASK_LOGIN);
    ASSERT_TRUE(t.c.loop.RunUntil([&] { peer.TryAccept(); return peer.Connected() && t.c.login.g_bSocketConnected; },
                                  t.c.loop.NowMicros() + 60'000'000));
  }
  std::vector<Frame> PeerFrames(size_t count) {
    std::vector<Frame> out;
    std::vector<uint8_t> bytes;
    t.c.loop.RunUntil(
        [&] {
          auto got = peer.ReadAvailable();
          bytes.insert(bytes.end(), got.begin(), got.end());
          return bytes.size() >= count * kFrameSize;
        },
        t.c.loop.NowMicros() + 60'000'000);
    for (size_t i = 0; i + kFrameSize <= bytes.size(); i += kFrameSize) {
      Frame f;
      std::copy_n(bytes.begin() + static_cast<long>(i), kFrameSize, f.begin());
      out.push_back(f);
    }
    return out;
  }
};

TEST_F(LinkedTick, FramesQueuedBeforeTheConnectionFollowTheLoginInOrder) {
  Frame a = NewFrame(MSG_READY, 1), b = NewFrame(MSG_BID_ANSWER, 1);
  SendFrame(t.c, a);
  SendFrame(t.c, b);
  t.c.game.custom[0].name = u"";
  Connect();
  auto frames = PeerFrames(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0][3], MSG_LOGIN);
  EXPECT_EQ(frames[1][3], MSG_READY);
  EXPECT_EQ(frames[2][3], MSG_BID_ANSWER);
}

// A frame tagged with its serial in bytes 16-17.
Frame Tagged(uint8_t msgNo, int serial) {
  Frame f = NewFrame(msgNo, 1);
  FramePutU16BE(f, 16, static_cast<uint16_t>(serial));
  return f;
}

TEST_F(LinkedTick, BothRingsCarry300FramesAcrossTheirEndInOrder) {
  Connect();
  PeerFrames(1);  // the login
  // Out: a hundred queued at a time, drained by the tick's firings.
  std::vector<int> out;
  for (int batch = 0; batch < 3; ++batch) {
    for (int i = 0; i < 100; ++i) {
      Frame f = Tagged(MSG_READY, batch * 100 + i);
      SendFrame(t.c, f);
    }
    for (int i = 0; i < 100; ++i) TimerBong_Timer(t.c);
    for (const Frame& f : PeerFrames(100)) out.push_back(FrameU16BE(f, 16));
  }
  std::vector<int> expected(300);
  for (int i = 0; i < 300; ++i) expected[i] = i;
  EXPECT_EQ(out, expected);

  // In: a hundred frames at a time from the peer, dispatched in order.
  struct Serials : PropDll {
    std::vector<int> got;
    void Rec_MSG(Frame& f) override { got.push_back(FrameU16BE(f, 16)); }
    void rec_state(int16_t, int16_t, int16_t) override {}
  };
  auto plugin = std::make_unique<Serials>();
  Serials* serials = plugin.get();
  t.c.props.g_oPropDll = std::move(plugin);
  t.c.props.Prop_GameDllState = 1;
  for (int batch = 0; batch < 3; ++batch) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100; ++i) {
      Frame f = Tagged(99, batch * 100 + i);
      bytes.insert(bytes.end(), f.begin(), f.end());
    }
    peer.Send(bytes);
    const size_t total = static_cast<size_t>(batch + 1) * 100;
    ASSERT_TRUE(t.c.loop.RunUntil(
        [&] {
          return serials->got.size() + RingWaiting(t.c.net.g_iRecvWritePos, t.c.net.g_iRecvReadPos) / kFrameSize >=
                 total;
        },
        t.c.loop.NowMicros() + 60'000'000));
    for (int i = 0; i < 300 && serials->got.size() < total; ++i) TimerBong_Timer(t.c);
  }
  EXPECT_EQ(serials->got, expected);
}

TEST_F(LinkedTick, NothingQueuedGoesOutWhileTheStreamIsOff) {
  Connect();
  PeerFrames(1);  // the login went out on this connection
  t.c.net.g_bDirectReceive = 0;
  Frame f = NewFrame(MSG_READY, 1);
  SendFrame(t.c, f);
  for (int i = 0; i < 10; ++i) TimerBong_Timer(t.c);
  EXPECT_TRUE(peer.Read(kFrameSize, 100).empty());
  EXPECT_EQ(RingWaiting(t.c.net.g_iSendWritePos, t.c.net.g_iSendReadPos), kFrameSize);
  t.c.net.g_bDirectReceive = -1;
  auto frames = PeerFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][kFrameMsgNo], MSG_READY);
}

TEST_F(LinkedTick, TheDialectLineReplacesWhatTheTickerHeld) {
  t.c.forms.MainForm().Sysmsg(0).AddItem(u"an earlier line");
  t.c.game.custom[0].name = u"a/b";  // names no file: a faulty dialect file
  Connect();
  PeerFrames(1);
  EXPECT_EQ(t.c.forms.MainForm().Sysmsg(0).Items(), std::vector<std::u16string>{kTickerDialectFileError});
}

TEST_F(LinkedTick, OneQueuedFramePerFiring) {
  Connect();
  PeerFrames(1);  // the login
  Frame a = NewFrame(MSG_READY, 1), b = NewFrame(MSG_BID_ANSWER, 1);
  SendFrame(t.c, a);
  SendFrame(t.c, b);
  std::vector<int64_t> at;
  std::vector<uint8_t> order;
  t.c.loop.RunUntil(
      [&] {
        auto got = peer.ReadAvailable();
        for (size_t i = 0; i + kFrameSize <= got.size(); i += kFrameSize) {
          order.push_back(got[i + 3]);
          at.push_back(t.c.loop.NowMicros());
        }
        return order.size() >= 2;
      },
      t.c.loop.NowMicros() + 60'000'000);
  ASSERT_EQ(order, (std::vector<uint8_t>{MSG_READY, MSG_BID_ANSWER}));
  EXPECT_GE(at[1] - at[0], 30'000);  // a firing apart
}

TEST_F(LinkedTick, PropsRequestsAreParkedByCode) {
  Connect();
  PeerFrames(1);
  struct Case {
    uint16_t code;
    bool parkA, parkB;
    bool sent;
  } cases[] = {
      {1031, true, true, true},  {1032, true, false, false}, {1039, true, false, false},
      {1040, true, true, true},  {3088, false, true, false}, {3095, false, true, false},
      {3096, true, true, true},  {1035, false, true, true},
  };
  for (const auto& k : cases) {
    t.c.sched.g_bParkMsg45A = k.parkA ? -1 : 0;
    t.c.sched.g_bParkMsg45B = k.parkB ? -1 : 0;
    t.c.sched.g_aParkedFrameA = {};
    t.c.sched.g_aParkedFrameB = {};
    Frame f = NewFrame(MSG_PROP_REQUEST, 1);
    FramePutU16BE(f, 8, k.code);
    SendFrame(t.c, f);
    t.c.loop.RunUntil([&] { return RingWaiting(t.c.net.g_iSendWritePos, t.c.net.g_iSendReadPos) == 0; },
                      t.c.loop.NowMicros() + 60'000'000);
    auto got = peer.Read(kFrameSize, k.sent ? 60000 : 150);
    EXPECT_EQ(got.size() == kFrameSize, k.sent) << k.code;
    bool parkedA = t.c.sched.g_aParkedFrameA[3] == MSG_PROP_REQUEST, parkedB = t.c.sched.g_aParkedFrameB[3] == MSG_PROP_REQUEST;
    EXPECT_EQ(parkedA || parkedB, !k.sent) << k.code;
    if (parkedA) {
      EXPECT_EQ(t.c.sched.g_bParkMsg45A, 0);
    }
    if (parkedB) {
      EXPECT_EQ(t.c.sched.g_bParkMsg45B, 0);
    }
  }
}

TEST_F(LinkedTick, OfTwoRequestsAfterASettlementOneWaitsForTheNextDeal) {
  Connect();
  PeerFrames(1);
  MainForm& table = t.c.forms.MainForm();
  table.Show();
  Frame settlement = NewFrame(MSG_SETTLEMENT);
  settlement[15] = 1;
  settlement[184] = 1, settlement[185] = 2, settlement[186] = 4;
  t.Receive(settlement);
  t.c.loop.RunUntil([&] { return t.c.sched.g_bParkMsg45A != 0; }, t.c.loop.NowMicros() + 60'000'000);
  auto request = [&](uint8_t tag) {
    Frame f = NewFrame(MSG_PROP_REQUEST, 1);
    FramePutU16BE(f, 8, 1035);
    f[20] = tag;
    SendFrame(t.c, f);
  };
  request(1);
  request(2);
  std::vector<Frame> got = PeerFrames(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][20], 2) << "the first waits, the second goes";
  EXPECT_EQ(t.c.sched.g_aParkedFrameA[20], 1);

  Frame deal = NewFrame(MSG_DEAL);
  deal[15] = 17;
  for (int j = 0; j < 17; ++j) FramePutU32LE(deal, 16 + 4 * j, static_cast<uint32_t>(0x00000301 + (j << 24)));
  t.Receive(deal);
  got = PeerFrames(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][kFrameMsgNo], MSG_PROP_REQUEST);
  EXPECT_EQ(got[0][20], 1) << "the parked request goes out with the deal";
  EXPECT_EQ(t.c.sched.g_aParkedFrameA[kFrameMsgNo], 0);
}

TEST_F(LinkedTick, ALeaveFrameThroughTheRingHandsTheScreenBack) {
  Connect();
  PeerFrames(1);
  Frame leave = NewFrame(MSG_PLAYER_STATE, 1);
  leave[15] = PLAYER_STATE_LEAVE;
  SendFrame(t.c, leave);
  auto frames = PeerFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  t.c.loop.RunFor(100);
  EXPECT_EQ(t.LobbyCommands(), (std::vector<int64_t>{SC_RESTORE}));
  EXPECT_EQ(t.c.forms.MainForm().WindowState(), vbMinimized);
}

TEST_F(LinkedTick, SplitAndBunchedFramesAreDispatchedWholeOnePerFiring) {
  Connect();
  PeerFrames(1);
  TimedFrameRecorder* plugin = t.UsePlugin();
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 5; ++i) {
    Frame f = NewFrame(static_cast<uint8_t>(100 + i));
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  peer.Send(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
  t.c.loop.RunFor(30);
  peer.Send(std::vector<uint8_t>(bytes.begin() + 100, bytes.begin() + 300));
  t.c.loop.RunFor(30);
  peer.Send(std::vector<uint8_t>(bytes.begin() + 300, bytes.end()));
  t.c.loop.RunUntil([&] { return plugin->got.size() >= 5; }, t.c.loop.NowMicros() + 60'000'000);
  ASSERT_EQ(plugin->got.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plugin->got[i].first, 100 + i);
  for (int i = 1; i < 5; ++i) EXPECT_GE(plugin->got[i].second - plugin->got[i - 1].second, 30) << i;
}

TEST_F(LinkedTick, PeerCloseReachesTheWatchdog) {
  t.c.sched.g_bReconnectAllowed = -1;
  Connect();
  PeerFrames(1);
  EXPECT_TRUE(t.c.sched.g_aTaskEnabled[TASK_WATCHDOG]);
  peer.CloseConnection();
  t.c.loop.RunUntil([&] { return t.c.forms.IsLoaded(u"frmReconnect"); }, t.c.loop.NowMicros() + 60'000'000);
  EXPECT_EQ(t.c.Winsock1.State(), 0);
  EXPECT_TRUE(t.c.forms.IsLoaded(u"frmReconnect"));
}

}  // namespace
}  // namespace qv
