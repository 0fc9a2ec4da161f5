// Branches whose handling is not built yet take the frame and do no more
// than the link and the reconnection need of them; message 19 goes to the
// chat. The hand's branches are in hand_handlers.cpp.
#include "dispatch/handlers.h"

#include "chat/chat.h"
#include "core/client.h"
#include "props/prop_plugin.h"

namespace qv {

namespace {
constexpr int kReplyResult = 15;
}  // namespace

void HandleCoinsSelf(Client&, Frame&) {}
void HandleCoinsOther(Client&, Frame&) {}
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
// Stands for the player arrival: only the props plug-in's start, or its
// refusal for the rest of the run (byte 255 set, or props switched off).
void HandlePlayerInfo(Client& c, Frame& message) {
  if (message[255] == 0 && c.launch.Prop_swicth == 1) {
    if (c.props.Prop_GameDllState == PROP_STATE_OFF) StartPropPlugin(c);
  } else {
    c.props.Prop_GameDllState = PROP_STATE_UNAVAILABLE;
  }
}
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
