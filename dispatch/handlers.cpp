// Branches whose handling is not built yet take the frame and do nothing;
// message 19 goes to the chat.
#include "dispatch/handlers.h"

#include "chat/chat.h"
#include "core/client.h"

namespace qv {

void HandleCoinsSelf(Client&, Frame&) {}
void HandleCoinsOther(Client&, Frame&) {}
void HandleDeal(Client&, Frame&) {}
void HandleBid(Client&, Frame&) {}
void HandlePlay(Client&, Frame&) {}
void HandleSettlement(Client&, Frame&) {}
void HandlePlayerState(Client&, Frame&) {}
void HandleLoginReply(Client&, Frame&) {}
// Message 19: the plug-in's frames go to the plug-in; every other one is a
// chat line, a quick phrase or a dialect notice.
void HandleChat(Client& c, Frame& message) {
  int32_t kind = FrameI32BE(message, kFrameChatKind);
  if (kind == CHAT_KIND_PLUGIN_260 || kind == CHAT_KIND_PLUGIN_272) {
    if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->Rec_MSG(message);
    return;
  }
  ShowChat(c, message);
}
void HandlePlayerInfo(Client&, Frame&) {}
void HandlePlayerRemoved(Client&, Frame&) {}
void HandleTableClosed(Client&, Frame&) {}
void HandleReady(Client&, Frame&) {}
void HandleReconnectReply(Client&, Frame&) {}

}  // namespace qv
