// Branches whose handling is not built yet take the frame and do no more
// than the link and the reconnection need of them.
#include "dispatch/handlers.h"

#include "core/client.h"

namespace qv {

namespace {
constexpr int kReplyResult = 15;
}  // namespace

void HandleCoinsSelf(Client&, Frame&) {}
void HandleCoinsOther(Client&, Frame&) {}
// Stands for the deal: keeps the game's serial for a reconnection.
void HandleDeal(Client& c, Frame& f) { c.dispatch.g_iGameSerial = static_cast<int32_t>(FrameU32LE(f, kFrameGameSerial)); }
void HandleBid(Client&, Frame&) {}
void HandlePlay(Client&, Frame&) {}
void HandleSettlement(Client&, Frame&) {}
void HandlePlayerState(Client&, Frame&) {}
// Stands for the login reply: an accepted login allows reconnecting and
// starts the countdowns.
void HandleLoginReply(Client& c, Frame& f) {
  c.core.g_bLeaving = 0;
  if (f[kReplyResult] == 1) {
    c.sched.g_bCountdownsOn = -1;
    c.sched.g_bReconnectAllowed = -1;
  }
}
void HandleChat(Client&, Frame&) {}
void HandlePlayerInfo(Client&, Frame&) {}
void HandlePlayerRemoved(Client&, Frame&) {}
void HandleTableClosed(Client&, Frame&) {}
void HandleReady(Client&, Frame&) {}
// Stands for the reconnect reply: an accepted request starts the countdowns
// and lengthens the leave wait.
void HandleReconnectReply(Client& c, Frame& f) {
  if (f[kReplyResult] == 1) {
    c.sched.g_bCountdownsOn = -1;
    c.core.g_bReconnected = -1;
  }
}

}  // namespace qv
