#include "core/client_frames.h"

#include "core/client.h"

namespace qv {

Frame OwnFrame(const Client& c, uint8_t msgNo) { return NewFrame(msgNo, c.game.custom[REL_SEAT_SELF].seatFlag); }

namespace {

Frame PlayerStateFrame(const Client& c, uint8_t kind) {
  Frame f = OwnFrame(c, MSG_PLAYER_STATE);
  f[15] = kind;
  return f;
}

}  // namespace

Frame BidAnswerFrame(const Client& c, uint8_t answer) {
  Frame f = OwnFrame(c, MSG_BID_ANSWER);
  f[11] = answer;
  return f;
}

Frame ReadyFrame(const Client& c) { return PlayerStateFrame(c, PLAYER_STATE_READY); }
Frame LeaveFrame(const Client& c) { return PlayerStateFrame(c, PLAYER_STATE_LEAVE); }
Frame KeepAliveFrame(const Client& c) { return OwnFrame(c, MSG_KEEP_ALIVE); }

void MakeReconnectFrame(const Client& c, Frame& login) {
  login[kFrameMsgNo] = MSG_RECONNECT;
  login[kFrameEchoBytes] = c.net.g_aEchoBytes[0];
  login[kFrameEchoBytes + 1] = c.net.g_aEchoBytes[1];
  FramePutU32LE(login, kFrameGameSerial, static_cast<uint32_t>(c.dispatch.g_iGameSerial));
}

}  // namespace qv
