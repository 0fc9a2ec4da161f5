// Reaching the game server through a SOCKS5 proxy, with the user name and
// password method when the proxy asks for it.
//
// ConnectToSock5Server connects the socket to the proxy, waits for that
// connection (letting events run) and sends the greeting; each answer then
// arrives through the socket's data event into the proxy buffer, and
// HandleSock5Reply judges it once it is whole and sends the next request,
// until the proxy reports the game server connected: the frame stream
// takes over, the lobby is told and the login frame goes out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/transport.h"

namespace qv {

class Client;
class Winsock;

// The messages of a failed handshake; message boxes titled kProgramTitle.
inline constexpr char16_t kProxyRequestFailed[] = u"请求代理失败！";
inline constexpr char16_t kProxyAuthFailed[] = u"代理服务器用户验证失败！";
inline constexpr char16_t kProxyConnectFailed[] = u"通过代理连接主站失败！";
inline constexpr char16_t kProxyLinkUp[] = u"连接代理服务器成功！";
inline constexpr char16_t kProgramTitle[] = u"Quonvale";

// The longest user name or password, in characters: each goes out with its
// length in one byte. Longer ones are refused as the proxy refusing them.
inline constexpr size_t kProxyCredentialMax = 255;

// How long the connection to the proxy, and each of its answers, may take.
inline constexpr int32_t kProxyPatienceMs = 10000;

void ConnectToSock5Server(Client& c, Winsock& sock);

// Builds and sends the request of an odd step (1 greeting, 3 user name and
// password, 5 CONNECT) and moves the step to the next even value.
void SendSock5Request(Client& c, uint8_t& step, Winsock& sock);

// Judges the answer waiting in the proxy buffer at an even step, once it is
// whole; an incomplete answer waits for more bytes.
void HandleSock5Reply(Client& c, uint8_t& step, std::array<uint8_t, kProxyRingSize>& buffer, Winsock& sock);

// The whole length of the answer awaited at `step`, as far as the `have`
// bytes in the buffer tell it (it can only grow as bytes come); 0 when the
// step awaits no answer.
int32_t Sock5AnswerLength(uint8_t step, const std::array<uint8_t, kProxyRingSize>& buffer, int32_t readPos,
                          int32_t have);

// The bytes of the requests; the CONNECT request with the address parts
// of a host of digits and dots (a named host is looked up when the request
// is sent).
std::vector<uint8_t> Sock5Greeting();
// Nothing when the user name or the password is too long to send.
std::vector<uint8_t> Sock5AuthRequest(Client& c);
std::vector<uint8_t> Sock5ConnectRequest(Client& c);

// The request timer's Timer event: an answer still incomplete when it fires
// counts as refused at its step.
void Sock5AnswerOverdue(Client& c);

// The proxy closed the connection, or it failed, while an answer was
// awaited: the handshake ends as a refusal at that step would.
void Sock5ConnectionLost(Client& c);

}  // namespace qv
