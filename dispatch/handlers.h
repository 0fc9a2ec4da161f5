// The dispatcher's branches, one per message the client acts on.
#pragma once

#include <cstdint>

#include "core/frame.h"

namespace qv {

class Client;

void HandleCoinsSelf(Client& c, Frame& message);       // 91
void HandleCoinsOther(Client& c, Frame& message);      // 92
void HandleDeal(Client& c, Frame& message);            // 1
void HandleBid(Client& c, Frame& message);             // 2
void HandlePlay(Client& c, Frame& message);            // 6
void HandleSettlement(Client& c, Frame& message);      // 9
void HandlePlayerState(Client& c, Frame& message);     // 16
void HandleLoginReply(Client& c, Frame& message);      // 18
void HandleChat(Client& c, Frame& message);            // 19
void HandlePlayerInfo(Client& c, Frame& message);      // 20
void HandlePlayerRemoved(Client& c, Frame& message);   // 21
void HandleTableClosed(Client& c, Frame& message);     // 22
void HandleReady(Client& c, Frame& message);           // 23
void HandleReconnectReply(Client& c, Frame& message);  // 29

// The wealth badge after seat `seat` got wealth factor `factor`: hidden
// while no wealth multiple is in force, else it shows the smallest positive
// factor of the seats.
void RefreshWealthBadge(Client& c, int16_t seat, int32_t factor);

}  // namespace qv
