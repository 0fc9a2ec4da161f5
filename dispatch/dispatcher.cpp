#include "dispatch/dispatcher.h"

#include "core/client.h"
#include "core/lobby_link.h"
#include "dispatch/handlers.h"

namespace qv {

namespace {

void ForwardToPlugin(Client& c, Frame& message) {
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->Rec_MSG(message);
}

void Route(Client& c, Frame& message) {
  switch (FrameU8(message, kFrameMsgNo)) {
    case MSG_COINS_SELF: return HandleCoinsSelf(c, message);
    case MSG_COINS_OTHER: return HandleCoinsOther(c, message);
    case MSG_DEAL: return HandleDeal(c, message);
    case MSG_BID: return HandleBid(c, message);
    case MSG_PLAY: return HandlePlay(c, message);
    case MSG_SETTLEMENT: return HandleSettlement(c, message);
    case MSG_PLAYER_STATE: return HandlePlayerState(c, message);
    case MSG_LOGIN: return HandleLoginReply(c, message);
    case MSG_CHAT: return HandleChat(c, message);
    case MSG_PLAYER_INFO: return HandlePlayerInfo(c, message);
    case MSG_PLAYER_REMOVED: return HandlePlayerRemoved(c, message);
    case MSG_TABLE_CLOSED: return HandleTableClosed(c, message);
    case MSG_READY: return HandleReady(c, message);
    case MSG_RECONNECT_REPLY: return HandleReconnectReply(c, message);
    case MSG_PROP_CHEST_INFO:
      if (c.props.Prop_GameDllState > 0) c.props.g_bAskScoreInfo = -1;
      return ForwardToPlugin(c, message);
    default:  // 44, 45 and every number no branch names
      return ForwardToPlugin(c, message);
  }
}

}  // namespace

void DispatchFrame(Client& c, Frame& message) {
  // Back to the lobby and out, without unload steps; a deliberate end of the
  // process inside a handler is no run-time error and passes by.
  auto fail = [&c](const RuntimeError& err) {
    RestoreHall(c);
    c.process.End(1, "run-time error " + std::to_string(err.number) + " in the dispatcher");
  };
  try {
    if (FrameU8(message, kFrameMsgNo) != MSG_RECONNECT_REPLY) {
      c.net.g_aEchoBytes[0] = message[kFrameEchoBytes];
      c.net.g_aEchoBytes[1] = message[kFrameEchoBytes + 1];
    }
    Route(c, message);
  } catch (const RuntimeError& err) {
    fail(err);
  } catch (const std::exception& e) {
    fail(AsRuntimeError(e));
  }
}

}  // namespace qv
