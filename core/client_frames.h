// The frames the client builds for the server, one builder each. Every
// builder starts from a zeroed frame and puts the own seat flag into byte 6
// (0 until the first player description gave the own seat); numbers in bytes
// 8-15 and 236-239 are big-endian. Builders only build: the caller sends the
// frame (SendFrame, or straight to the socket for the leave and reconnect
// frames).
//
// A chat line or quick phrase carries its text in g_sChatText, which
// SendFrame writes from byte 16 and empties; building one empties the
// whisper prefix. The dialect notice sets g_bKeepFrameTail, so that SendFrame
// leaves its body as built.
#pragma once

#include <cstdint>
#include <string>

#include "core/frame.h"

namespace qv {

class Client;

// Message 3: the answer to a bid offer, BID_ANSWER_CALL or BID_ANSWER_PASS.
Frame BidAnswerFrame(const Client& c, uint8_t answer);
// Message 16 with byte 15 PLAYER_STATE_READY, and with PLAYER_STATE_LEAVE.
Frame ReadyFrame(const Client& c);
Frame LeaveFrame(const Client& c);
// Message 24.
Frame KeepAliveFrame(const Client& c);

// Message 19 for the line the player typed. With the whisper prefix in the
// line, the prefix's length is cut from its front and byte 11 names the
// whisper seat; a whisper to seat flag 0 reads nickname, prefix without its
// first character, text. Otherwise the line reads nickname "说道： " line.
Frame ChatLineFrame(Client& c, const std::u16string& line);
// Message 19 for quick phrase `position` (from 1) of `list` (PHRASE_LIST_1
// or PHRASE_LIST_2); `chatBox` is the chat box's text, which tells a whisper
// by the prefix standing in it.
Frame QuickPhraseFrame(Client& c, uint8_t list, uint8_t position, const std::u16string& phrase,
                       const std::u16string& chatBox);
// Message 19 telling the table the player's dialect: byte 16 = 2, bytes
// 17-20 the dialect number, chat kind 2305.
Frame DialectNoticeFrame(Client& c, uint32_t dialect);

// Turns the login frame into the reconnect request in place: message 28, the
// kept echo bytes in 260-261, the last deal's game serial in 268-271
// (little-endian); name, credential and dialect stay.
void MakeReconnectFrame(const Client& c, Frame& login);

}  // namespace qv
