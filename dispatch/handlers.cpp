// Branches whose handling is not built yet take the frame and do nothing.
#include "dispatch/handlers.h"

namespace qv {

void HandleCoinsSelf(Client&, Frame&) {}
void HandleCoinsOther(Client&, Frame&) {}
void HandleDeal(Client&, Frame&) {}
void HandleBid(Client&, Frame&) {}
void HandlePlay(Client&, Frame&) {}
void HandleSettlement(Client&, Frame&) {}
void HandlePlayerState(Client&, Frame&) {}
void HandleLoginReply(Client&, Frame&) {}
void HandleChat(Client&, Frame&) {}
void HandlePlayerInfo(Client&, Frame&) {}
void HandlePlayerRemoved(Client&, Frame&) {}
void HandleTableClosed(Client&, Frame&) {}
void HandleReady(Client&, Frame&) {}
void HandleReconnectReply(Client&, Frame&) {}

}  // namespace qv
