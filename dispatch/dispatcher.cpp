#include "dispatch/dispatcher.h"

#include <string>

#include "core/client.h"
#include "core/lobby_link.h"
#include "dispatch/handlers.h"

namespace qv {

namespace {

void ForwardToPlugin(Client& c, Frame& message) {
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->Rec_MSG(message);
}

// A deal or a play whose counts do not fit is refused as a whole: the
// dispatcher's error path.
template <class Message>
Message Decoded(BodyFault (*decode)(const Frame&, Message&), const Frame& message, const char* what) {
  Message m;
  if (BodyFault fault = decode(message, m); fault != BodyFault::kNone)
    Raise(kErrSubscript, std::string(what) + " refused: " + BodyFaultText(fault));
  return m;
}

void Route(Client& c, Frame& message) {
  switch (FrameU8(message, kFrameMsgNo)) {
    case MSG_COINS_SELF: return HandleCoinsSelf(c, DecodeCoins(message));
    case MSG_COINS_OTHER: return HandleCoinsOther(c, DecodeCoins(message));
    case MSG_DEAL: return HandleDeal(c, Decoded(DecodeDeal, message, "deal"));
    case MSG_BID: return HandleBid(c, DecodeBid(message));
    case MSG_PLAY: return HandlePlay(c, Decoded(DecodePlay, message, "play"));
    case MSG_SETTLEMENT: return HandleSettlement(c, Decoded(DecodeSettlement, message, "settlement"), message);
    case MSG_PLAYER_STATE: return HandlePlayerState(c, DecodePlayerState(message));
    case MSG_LOGIN: return HandleLoginReply(c, DecodeLoginReply(message));
    case MSG_CHAT: {
      const ChatMessage chat = DecodeChat(message);
      if (IsPluginChat(chat)) return ForwardToPlugin(c, message);
      return HandleChat(c, chat);
    }
    case MSG_PLAYER_INFO: return HandlePlayerInfo(c, DecodePlayerInfo(message));
    case MSG_PLAYER_REMOVED: return HandlePlayerRemoved(c, DecodePlayerRemoved(message));
    case MSG_TABLE_CLOSED: return HandleTableClosed(c, DecodeTableClosed(message));
    case MSG_READY: return HandleReady(c, DecodeReady(message));
    case MSG_RECONNECT_REPLY: return HandleReconnectReply(c, DecodeLoginReply(message));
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
