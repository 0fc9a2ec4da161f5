#include "core/transport.h"

#include <algorithm>

#include "core/client.h"
#include "core/client_frames.h"
#include "core/lobby_link.h"
#include "core/scheduler.h"
#include "core/socks5.h"
#include "platform/text/gbk.h"

namespace qv {

namespace {

constexpr size_t kChatTextMax = 100;  // characters
constexpr int kChatTextEnd = 216;     // the text ends by byte 215

// Appends arriving bytes to a ring; a byte that makes the write index meet
// the read index (the ring would be full) hands the screen back and ends the
// process.
template <size_t N>
void AppendArrived(Client& c, std::array<uint8_t, N>& ring, int32_t& writePos, int32_t readPos,
                   const std::vector<uint8_t>& bytes, const char* what) {
  for (uint8_t b : bytes) {
    ring[writePos] = b;
    writePos = (writePos + 1) % static_cast<int32_t>(N);
    if (writePos == readPos) {
      RestoreHall(c);
      c.process.End(0, what);
    }
  }
}

void StoreReceived(Client& c, const std::vector<uint8_t>& bytes) {
  TransportState& n = c.net;
  AppendArrived(c, n.g_aRecvRing, n.g_iRecvWritePos, n.g_iRecvReadPos, bytes, "the receive ring is full");
  // A slot that is already armed keeps its count, so a server that sends
  // faster than the tick cannot hold the receive task off.
  if (!c.sched.g_aTaskEnabled[TASK_RECEIVE]) ArmTask(c.sched, TASK_RECEIVE);
}

void StoreProxyReply(Client& c, const std::vector<uint8_t>& bytes) {
  TransportState& n = c.net;
  const uint64_t connection = c.Winsock1.ConnectionId();
  size_t used = 0;
  for (;;) {
    const int32_t have = (n.g_vProxyWritePos - n.g_iProxyReadPos + kProxyRingSize) % kProxyRingSize;
    const int32_t want = Sock5AnswerLength(n.g_iSock5Step, n.g_aProxyRing, n.g_iProxyReadPos, have) - have;
    if (want <= 0 || used == bytes.size()) break;
    const size_t take = std::min(static_cast<size_t>(want), bytes.size() - used);
    AppendArrived(c, n.g_aProxyRing, n.g_vProxyWritePos, n.g_iProxyReadPos,
                  std::vector<uint8_t>(bytes.begin() + static_cast<long>(used), bytes.begin() + static_cast<long>(used + take)),
                  "the proxy buffer is full");
    used += take;
  }
  HandleSock5Reply(c, n.g_iSock5Step, n.g_aProxyRing, c.Winsock1);
  if (used < bytes.size() && n.g_bDirectReceive && c.Winsock1.ConnectionId() == connection)
    StoreReceived(c, std::vector<uint8_t>(bytes.begin() + static_cast<long>(used), bytes.end()));
}

// Writes the chat text into an outgoing chat frame. False when there is
// nothing to send.
bool WriteChatText(TransportState& n, Frame& frame) {
  if (n.g_sChatText.empty() && !n.g_bKeepFrameTail) return false;
  if (n.g_sChatText.size() > kChatTextMax) n.g_sChatText.resize(kChatTextMax);
  int at = kFrameChatText;
  for (char16_t ch : n.g_sChatText) {
    std::string code = TextToGbk(std::u16string_view(&ch, 1));
    for (char b : code) {
      if (at >= kChatTextEnd) break;
      frame[at++] = static_cast<uint8_t>(b);
    }
  }
  if (!n.g_bKeepFrameTail)
    for (int i = at; i < kFrameSize; ++i) frame[i] = 0;
  n.g_sChatText.clear();
  return true;
}

}  // namespace

void SendFrame(Client& c, Frame& frame) {
  TransportState& n = c.net;
  if (frame[kFrameMsgNo] == MSG_CHAT) {
    int32_t kind = FrameI32BE(frame, kFrameChatKind);
    if (kind != CHAT_KIND_PLUGIN_272 && kind != CHAT_KIND_PLUGIN_260 && !WriteChatText(n, frame)) return;
  }
  n.g_bKeepFrameTail = 0;

  // The ring holds at most 127 frames; a frame that does not fit is refused
  // rather than written over frames that are still waiting.
  if (RingWaiting(n.g_iSendWritePos, n.g_iSendReadPos) + kFrameSize < kRingSize) {
    for (uint8_t b : frame) {
      n.g_aSendRing[n.g_iSendWritePos] = b;
      n.g_iSendWritePos = (n.g_iSendWritePos + 1) % kRingSize;
    }
  } else {
    ++n.refusedFrames;
  }

  frame[kFrameEchoBytes] = n.g_aEchoBytes[0];
  frame[kFrameEchoBytes + 1] = n.g_aEchoBytes[1];
  ArmTask(c.sched, TASK_SEND);
}

void WriteFrameToSocket(Client& c, const Frame& frame) {
  c.Winsock1.SendData(frame.data(), frame.size());
  uint8_t msg = FrameU8(frame, kFrameMsgNo);
  if (msg == MSG_LOGIN || msg == MSG_RECONNECT) c.net.loginWrittenOn = c.Winsock1.ConnectionId();
}

void ResetRings(Client& c) {
  c.net.g_iRecvReadPos = 0;
  c.net.g_iRecvWritePos = 0;
  c.net.g_iSendReadPos = 0;
  c.net.g_iSendWritePos = 0;
}

void ReceiveBytes(Client& c, const std::vector<uint8_t>& bytes) {
  if (c.net.g_bDirectReceive)
    StoreReceived(c, bytes);
  else
    StoreProxyReply(c, bytes);
}

void Winsock1_DataArrival(Client& c, int32_t /*bytesTotal*/) { ReceiveBytes(c, c.Winsock1.GetData()); }

void Winsock1_Close(Client& c) {
  // A proxy that hangs up in mid-handshake refuses at the step it was at.
  if (!c.net.g_bDirectReceive) Sock5ConnectionLost(c);
  c.Winsock1.Close();
}

void Winsock1_Error(Client& c, int /*errnoValue*/) {
  if (!c.net.g_bDirectReceive) Sock5ConnectionLost(c);
}

void TimerKeepAlive_Timer(Client& c) {
  Frame f = KeepAliveFrame(c);
  SendFrame(c, f);
}

}  // namespace qv
