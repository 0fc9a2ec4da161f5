#include "core/transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/client.h"
#include "platform/text/gbk.h"
#include "support/loopback.h"
#include "support/print.h"

namespace qv {
namespace {

Frame Queued(Client& c, int index) {
  Frame f{};
  int32_t at = (c.net.g_iSendReadPos + index * kFrameSize) % kRingSize;
  for (int i = 0; i < kFrameSize; ++i) f[i] = c.net.g_aSendRing[(at + i) % kRingSize];
  return f;
}
int32_t SendWaiting(Client& c) { return RingWaiting(c.net.g_iSendWritePos, c.net.g_iSendReadPos); }

Frame ChatFrame(int32_t kind = 0) {
  Frame f = NewFrame(MSG_CHAT, 2);
  FramePutU32BE(f, kFrameChatKind, static_cast<uint32_t>(kind));
  return f;
}

TEST(SendFrameTest, ChatTextIsCutWrittenInGbkAndTheTailZeroed) {
  struct Case {
    std::u16string text;
    std::string bytes;  // expected GBK from byte 16
  } cases[] = {
      {std::u16string(101, u'x'), std::string(100, 'x')},
      {std::u16string(100, u'中'), [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "\xD6\xD0";
         return s;
       }()},
      {u"a中", "a\xD6\xD0"},
      {u"ok\u00A0", "ok?"},  // no GBK code
  };
  for (const auto& k : cases) {
    Client c;
    c.net.g_sChatText = k.text;
    Frame f = ChatFrame();
    for (int i = 16; i < 272; ++i) f[i] = 0xEE;  // leftovers the text must clear
    FramePutU32BE(f, kFrameChatKind, 0);
    SendFrame(c, f);
    ASSERT_EQ(SendWaiting(c), kFrameSize);
    Frame q = Queued(c, 0);
    std::string got(q.begin() + 16, q.begin() + 16 + static_cast<long>(k.bytes.size()));
    EXPECT_EQ(got, k.bytes);
    for (size_t i = 16 + k.bytes.size(); i < 272; ++i) ASSERT_EQ(q[i], 0) << i;
    EXPECT_TRUE(c.net.g_sChatText.empty());
    EXPECT_TRUE(c.sched.g_aTaskEnabled[TASK_SEND]);
  }
}

TEST(SendFrameTest, EmptyChatLinePluginFramesAndTheKeptTail) {
  {  // an empty line with the flag clear: nothing at all
    Client c;
    Frame f = ChatFrame();
    SendFrame(c, f);
    EXPECT_EQ(SendWaiting(c), 0);
    EXPECT_FALSE(c.sched.g_aTaskEnabled[TASK_SEND]);
    EXPECT_EQ(f[260], 0);
  }
  {  // an empty line with the kept tail: the frame as built (the dialect notice)
    Client c;
    c.net.g_bKeepFrameTail = -1;
    Frame f = ChatFrame(CHAT_KIND_DIALECT);
    f[16] = 2;
    FramePutU32BE(f, 17, 10);
    Frame built = f;
    SendFrame(c, f);
    EXPECT_EQ(Queued(c, 0), built);
    EXPECT_EQ(c.net.g_bKeepFrameTail, 0);
  }
  for (int32_t kind : {CHAT_KIND_PLUGIN_260, CHAT_KIND_PLUGIN_272}) {
    Client c;
    c.net.g_sChatText = u"kept";
    Frame f = ChatFrame(kind);
    f[20] = 0x55;
    Frame built = f;
    SendFrame(c, f);
    EXPECT_EQ(Queued(c, 0), built);
    EXPECT_EQ(c.net.g_sChatText, u"kept");
  }
  {  // any other message with the flag set: unchanged, flag cleared
    Client c;
    c.net.g_bKeepFrameTail = -1;
    Frame f = NewFrame(MSG_READY, 1);
    f[100] = 9;
    Frame built = f;
    SendFrame(c, f);
    EXPECT_EQ(Queued(c, 0), built);
    EXPECT_EQ(c.net.g_bKeepFrameTail, 0);
  }
}

TEST(SendFrameTest, EchoBytesGoIntoTheCallersArrayAfterQueueing) {
  Client c;
  c.net.g_aEchoBytes = {0xAB, 0xCD};
  Frame f = NewFrame(MSG_BID_ANSWER, 4);
  f[260] = 1;
  f[261] = 2;
  SendFrame(c, f);
  EXPECT_EQ(f[260], 0xAB);
  EXPECT_EQ(f[261], 0xCD);
  Frame q = Queued(c, 0);
  EXPECT_EQ(q[260], 1);
  EXPECT_EQ(q[261], 2);
}

TEST(SendFrameTest, AFullRingRefusesTheFrameAndKeepsTheWaitingOnes) {
  Client c;
  c.net.g_iSendReadPos = c.net.g_iSendWritePos = 30000;  // wraps on the way
  for (int i = 0; i < 127; ++i) {
    Frame f = NewFrame(MSG_READY, static_cast<uint8_t>(i));
    SendFrame(c, f);
  }
  EXPECT_EQ(SendWaiting(c), 127 * kFrameSize);
  Frame extra = NewFrame(MSG_KEEP_ALIVE, 200);
  SendFrame(c, extra);
  EXPECT_EQ(SendWaiting(c), 127 * kFrameSize);
  EXPECT_EQ(c.net.refusedFrames, 1u);
  for (int i = 0; i < 127; ++i) ASSERT_EQ(Queued(c, i)[kFrameSeatFlag], i);
}

TEST(KeepAliveTest, FrameIsZeroButMessageAndSeat) {
  Client c;
  c.game.custom[0].seatFlag = 4;
  TimerKeepAlive_Timer(c);
  Frame expect = NewFrame(MSG_KEEP_ALIVE, 4);
  EXPECT_EQ(Queued(c, 0), expect);
}

TEST(ResetRingsTest, IndicesOnlyAndSlotsUntouched) {
  Client c;
  c.net.g_iRecvReadPos = 272;
  c.net.g_iRecvWritePos = 600;
  c.net.g_iSendWritePos = 544;
  c.net.g_aRecvRing[5] = 7;
  ArmTask(c.sched, TASK_RECEIVE);
  ResetRings(c);
  EXPECT_EQ(c.net.g_iRecvReadPos + c.net.g_iRecvWritePos + c.net.g_iSendReadPos + c.net.g_iSendWritePos, 0);
  EXPECT_EQ(c.net.g_aRecvRing[5], 7);
  EXPECT_TRUE(c.sched.g_aTaskEnabled[TASK_RECEIVE]);
}

// Arrivals through a real connection on loopback.
struct ArrivalTest : ::testing::Test {
  ClientOptions Options() {
    ClientOptions o;
    o.virtualClock = false;
    return o;
  }
  Client c{Options()};
  test::LoopbackPeer peer;
  void SetUp() override {
    c.Winsock1.RemoteHost = u"127.0.0.1";
    c.Winsock1.RemotePort = peer.Port();
    c.Winsock1.Connect();
    ASSERT_TRUE(c.loop.RunUntil([&] { peer.TryAccept(); return c.Winsock1.State() == 7 && peer.Connected(); },
                                c.loop.NowMicros() + 60'000'000));
  }
  void Deliver(size_t n, uint8_t first = 0) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    int32_t before = c.net.g_iRecvWritePos;
    peer.Send(bytes);
    ASSERT_TRUE(c.loop.RunUntil(
        [&] { return (c.net.g_iRecvWritePos - before + kRingSize) % kRingSize == static_cast<int32_t>(n % kRingSize); },
        c.loop.NowMicros() + 60'000'000));
  }
};

TEST_F(ArrivalTest, PiecesCollectIntoWholeFramesAndArmTheReceiveTaskOnce) {
  c.net.g_bDirectReceive = -1;
  Deliver(100);
  EXPECT_TRUE(c.sched.g_aTaskEnabled[TASK_RECEIVE]);
  c.sched.g_aTaskTicks[TASK_RECEIVE] = 1;
  Deliver(172, 100);
  // Already armed: the count is left alone.
  EXPECT_EQ(c.sched.g_aTaskTicks[TASK_RECEIVE], 1);
  Deliver(544, 16);
  EXPECT_EQ(RingWaiting(c.net.g_iRecvWritePos, c.net.g_iRecvReadPos), 3 * kFrameSize);
  for (int i = 0; i < 272; ++i) ASSERT_EQ(c.net.g_aRecvRing[i], static_cast<uint8_t>(i));
}

TEST_F(ArrivalTest, AFullReceiveRingRestoresTheLobbyAndEnds) {
  auto* dir = static_cast<FakeWindowDirectory*>(c.windows.get());
  HWND lobby = dir->Add(u"Dravik山庄");
  c.lobby.g_sLobbyTitle = u"Dravik山庄";
  c.net.g_bDirectReceive = -1;
  c.net.g_iRecvReadPos = 272;
  c.net.g_iRecvWritePos = 271;  // 34,815 bytes waiting
  ASSERT_EQ(RingWaiting(c.net.g_iRecvWritePos, c.net.g_iRecvReadPos), 34815);
  peer.Send({1});
  try {
    c.loop.RunFor(2000);
    ADD_FAILURE() << "the client went on";
  } catch (const ProcessEnded&) {
  }
  ASSERT_EQ(dir->Get(lobby)->received.size(), 1u);
  EXPECT_EQ(dir->Get(lobby)->received[0].msg, WM_SYSCOMMAND);
  EXPECT_EQ(dir->Get(lobby)->received[0].wParam, SC_RESTORE);
}

TEST_F(ArrivalTest, PeerCloseClosesTheControl) {
  peer.CloseConnection();
  ASSERT_TRUE(c.loop.RunUntil([&] { return c.Winsock1.State() == 0; }, c.loop.NowMicros() + 60'000'000));
}

}  // namespace
}  // namespace qv
