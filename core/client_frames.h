// The frames the client builds for the server, one builder each. Every
// builder starts from OwnFrame; numbers in bytes 8-15 and 236-239 are
// big-endian. Builders only build: the caller sends the frame (SendFrame, or
// straight to the socket for the leave and reconnect frames). The chat's
// message 19 is built by the chat (chat/chat.h) from OwnFrame too.
#pragma once

#include <cstdint>

#include "core/frame.h"

namespace qv {

class Client;

// A zeroed frame of message `msgNo` with the own seat flag in byte 6 (0 until
// the first player description gave the own seat).
Frame OwnFrame(const Client& c, uint8_t msgNo);

// Message 3: the answer to a bid offer, BID_ANSWER_CALL or BID_ANSWER_PASS.
Frame BidAnswerFrame(const Client& c, uint8_t answer);
// Message 16 with byte 15 PLAYER_STATE_READY, and with PLAYER_STATE_LEAVE.
Frame ReadyFrame(const Client& c);
Frame LeaveFrame(const Client& c);
// Message 24.
Frame KeepAliveFrame(const Client& c);

// Turns the login frame into the reconnect request in place: message 28, the
// kept echo bytes in 260-261, the last deal's game serial in 268-271
// (little-endian); name, credential and dialect stay.
void MakeReconnectFrame(const Client& c, Frame& login);

}  // namespace qv
