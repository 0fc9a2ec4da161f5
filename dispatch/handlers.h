// The dispatcher's branches, one per message the client acts on. Each takes
// its message decoded once by the dispatcher (game/messages.h for the hand's
// messages, core/session_messages.h for the rest).
#pragma once

#include <cstdint>

#include "core/frame.h"
#include "core/session_messages.h"
#include "game/messages.h"

namespace qv {

class Client;

void HandleCoinsSelf(Client& c, const CoinsMessage& coins);               // 91
void HandleCoinsOther(Client& c, const CoinsMessage& coins);              // 92
void HandleDeal(Client& c, const DealMessage& deal);                      // 1
void HandleBid(Client& c, const BidMessage& bid);                         // 2
void HandlePlay(Client& c, const PlayMessage& play);                      // 6
// The frame too: it is kept whole for a settlement the chest round holds back.
void HandleSettlement(Client& c, const SettlementMessage& settlement, const Frame& message);  // 9
void HandlePlayerState(Client& c, const PlayerStateMessage& state);       // 16
void HandleLoginReply(Client& c, const LoginReplyMessage& reply);         // 18
void HandleChat(Client& c, const ChatMessage& chat);                      // 19
void HandlePlayerInfo(Client& c, const PlayerInfoMessage& message);       // 20
void HandlePlayerRemoved(Client& c, const PlayerRemovedMessage& removed); // 21
void HandleTableClosed(Client& c, const TableClosedMessage& closed);      // 22
void HandleReady(Client& c, const ReadyMessage& ready);                   // 23
void HandleReconnectReply(Client& c, const LoginReplyMessage& reply);     // 29

// The wealth badge after seat `seat` got wealth factor `factor`: hidden
// while no wealth multiple is in force, else it shows the smallest positive
// factor of the seats.
void RefreshWealthBadge(Client& c, int16_t seat, int32_t factor);

}  // namespace qv
