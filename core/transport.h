// Frames in and out: the send and receive rings between the socket and the
// rest of the client, SendFrame, the socket's data-arrival and close events,
// and the keep-alive.
//
// Every sender queues its frame with SendFrame; the main tick passes one
// queued frame per firing to the socket. Arriving bytes go into the receive
// ring (or, while a SOCKS5 handshake runs, into the proxy buffer); the main
// tick cuts one whole frame at a time out of it for the dispatcher.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/frame.h"

namespace qv {

class Client;
class Winsock;

inline constexpr int32_t kRingSize = 34816;  // 128 frames
inline constexpr int32_t kProxyRingSize = 1024;

struct TransportState {
  std::array<uint8_t, kRingSize> g_aSendRing{};
  std::array<uint8_t, kRingSize> g_aRecvRing{};
  int32_t g_iSendReadPos = 0;
  int32_t g_iSendWritePos = 0;
  int32_t g_iRecvReadPos = 0;
  int32_t g_iRecvWritePos = 0;

  Frame g_aRecvFrame{};                    // the frame being dispatched
  std::array<uint8_t, 2> g_aEchoBytes{};   // from the last server frame but message 29
  std::u16string g_sChatText;              // the text of the next chat frame
  int16_t g_bKeepFrameTail = 0;            // the next chat frame keeps its tail
  int16_t g_bDirectReceive = 0;            // arriving bytes belong to the frame stream

  // The SOCKS5 negotiation buffer.
  std::array<uint8_t, kProxyRingSize> g_aProxyRing{};
  int32_t g_vProxyWritePos = 0;
  int32_t g_iProxyReadPos = 0;
  uint8_t g_iSock5Step = 0;
  uint64_t sock5Connection = 0;  // the connection the last proxy request went out on; 0 once given up
  uint64_t sock5Lookup = 0;      // the server name being looked up for the CONNECT request

  // The connection on which this run's login or reconnect frame was written
  // last; queued frames wait until the current connection has had it.
  uint64_t loginWrittenOn = 0;
  // Frames SendFrame refused because the send ring had no room for them.
  uint32_t refusedFrames = 0;
};

// Bytes waiting in a ring.
inline int32_t RingWaiting(int32_t writePos, int32_t readPos) {
  return (writePos + kRingSize - readPos) % kRingSize;
}

// Queues a frame and marks the send task due. For an outgoing chat frame it
// writes g_sChatText into the frame first; afterwards it writes the echo
// bytes into the caller's array. A frame the send ring has no room for is
// refused, leaving the queued frames as they were.
void SendFrame(Client& c, Frame& frame);

// Writes a frame straight to the socket (the login, reconnect and leave
// frames). A login or reconnect frame opens the current connection to the
// frames queued in the send ring.
void WriteFrameToSocket(Client& c, const Frame& frame);

void ResetRings(Client& c);

// Stores bytes that arrived: into the receive ring while the frame stream is
// on, else into the proxy buffer (and reads the proxy's answer). The proxy
// buffer takes no more than the awaited answer; bytes behind an accepted
// CONNECT reply go on into the receive ring, others are dropped.
void ReceiveBytes(Client& c, const std::vector<uint8_t>& bytes);

// Events of the socket control and of the keep-alive timer. A close or an
// error during a proxy handshake ends the handshake as a refusal at its step.
void Winsock1_DataArrival(Client& c, int32_t bytesTotal);
void Winsock1_Close(Client& c);
void Winsock1_Error(Client& c, int errnoValue);
void TimerKeepAlive_Timer(Client& c);

}  // namespace qv
