#include "core/socks5.h"

#include <algorithm>
#include <string>

#include "core/client.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/scheduler.h"
#include "platform/text/gbk.h"

namespace qv {

namespace {

void ResetProxyRing(Client& c) {
  c.net.g_vProxyWritePos = 0;
  c.net.g_iProxyReadPos = 0;
}

// A refused or malformed answer, or none in time: told, then the socket is
// closed. The step stays where it was and the frame stream stays off. While
// the box waits for its answer the connection awaits no answer any more: the
// proxy that hangs up then, or sends more, is not refused a second time.
void GiveUpProxy(Client& c, Winsock& sock, const char16_t* text) {
  c.sock5Deadline.SetEnabled(false);
  c.net.sock5Connection = 0;
  c.msgbox.MsgBox(text, vbOKOnly, kProgramTitle);
  sock.Close();
}

// Waits, letting events run, until the socket is connected to the proxy.
// False when the connection failed or took too long (told and closed), or
// when another connect or close replaced this connection meanwhile (a
// lobby request ran inside the wait and has its own handshake).
bool WaitForProxy(Client& c, Winsock& sock) {
  const uint64_t connection = sock.ConnectionId();
  const int64_t deadline = c.loop.NowMicros() + int64_t{kProxyPatienceMs} * 1000;
  for (;;) {
    if (sock.ConnectionId() != connection) return false;
    const int16_t state = sock.State();
    if (state == Winsock::sckConnected) return true;
    if (state != Winsock::sckConnecting || c.loop.NowMicros() >= deadline) {
      GiveUpProxy(c, sock, kProxyRequestFailed);
      return false;
    }
    c.loop.PumpOnce(deadline);
  }
}

// The single-byte code of a character, 0 for one without.
uint8_t CredentialByte(char16_t ch) {
  int code = SingleByteCode(ch);
  return code < 0 ? 0 : static_cast<uint8_t>(code);
}

// One part of a dotted address: a number from 0 to 255, else 0.
uint8_t AddressPart(const std::u16string& part) {
  if (part.empty() || part.size() > 3) return 0;
  int v = 0;
  for (char16_t ch : part) {
    if (ch < u'0' || ch > u'9') return 0;
    v = v * 10 + (ch - u'0');
  }
  return v <= 255 ? static_cast<uint8_t>(v) : 0;
}

// True for a host given as digits and dots, whose parts go out as they
// stand; any other host is a name to look up.
bool DigitsAndDots(const std::u16string& host) {
  for (char16_t ch : host)
    if (ch != u'.' && (ch < u'0' || ch > u'9')) return false;
  return true;
}

// The first IPv4 address among looked-up addresses, as four bytes; 0.0.0.0
// when there is none (the proxy then refuses the CONNECT).
std::array<uint8_t, 4> FirstIpv4(const std::vector<std::string>& addresses) {
  for (const std::string& a : addresses) {
    if (a.find(':') != std::string::npos) continue;
    std::array<uint8_t, 4> out{};
    int part = 0, value = 0, digits = 0;
    bool ok = true;
    for (char ch : a + ".") {
      if (ch == '.') {
        if (digits == 0 || value > 255 || part > 3) {
          ok = false;
          break;
        }
        out[part++] = static_cast<uint8_t>(value);
        value = digits = 0;
      } else if (ch >= '0' && ch <= '9') {
        value = value * 10 + (ch - '0');
        if (++digits > 3) ok = false;
      } else {
        ok = false;
      }
    }
    if (ok && part == 4) return out;
  }
  return {};
}

// Sends a request and gives its answer its time, from now, on this
// connection.
void SendRequest(Client& c, Winsock& sock, const std::vector<uint8_t>& request) {
  SkipOnError([&] { sock.SendData(request); });
  c.net.sock5Connection = sock.ConnectionId();
  c.sock5Deadline.SetEnabled(false);
  c.sock5Deadline.SetEnabled(true);
}

// The CONNECT request for a named server: the name is looked up here, and
// the request goes out with its first IPv4 address when the answer comes,
// while the connection is still the one that asked.
void SendConnectForName(Client& c, Winsock& sock) {
  std::string name;
  for (char16_t ch : c.launch.g_sServerHost) name += ch < 0x80 ? static_cast<char>(ch) : '?';
  const uint64_t connection = sock.ConnectionId();
  if (c.net.sock5Lookup) c.resolver.Cancel(c.net.sock5Lookup);
  c.net.sock5Lookup = c.resolver.Lookup(name, [&c, &sock, connection](int, std::vector<std::string> addresses) {
    c.net.sock5Lookup = 0;
    if (sock.ConnectionId() != connection || c.net.g_bDirectReceive || c.net.g_iSock5Step != 6) return;
    std::vector<uint8_t> request = Sock5ConnectRequest(c);
    std::array<uint8_t, 4> address = FirstIpv4(addresses);
    std::copy(address.begin(), address.end(), request.begin() + 4);
    SendRequest(c, sock, request);
  });
}

// The link is up: the frame stream takes over, the lobby is told and the
// login (or reconnect) frame goes out, the queued frames behind it.
void LinkUp(Client& c) {
  c.sock5Deadline.SetEnabled(false);
  c.net.g_bDirectReceive = -1;
  PostToHall(c, HALLMSG_CONNECTED);
  MainForm& t = c.forms.MainForm();
  t.Sysmsg(0).Clear();
  t.Sysmsg(0).AddItem(kProxyLinkUp);
  WriteFrameToSocket(c, c.login.g_aLoginFrame);
  t.TimerBong.SetEnabled(true);
}

}  // namespace

std::vector<uint8_t> Sock5Greeting() { return {0x05, 0x02, 0x00, 0x02}; }

std::vector<uint8_t> Sock5AuthRequest(Client& c) {
  const LaunchState& l = c.launch;
  // Each length goes in one byte: longer credentials cannot be sent.
  if (l.g_sProxyUser.size() > kProxyCredentialMax || l.g_sProxyPassword.size() > kProxyCredentialMax) return {};
  std::vector<uint8_t> out{0x01, l.g_iProxyUserLen};
  for (int i = 0; i < l.g_iProxyUserLen; ++i)
    out.push_back(i < static_cast<int>(l.g_sProxyUser.size()) ? CredentialByte(l.g_sProxyUser[i]) : 0);
  out.push_back(l.g_iProxyPasswordLen);
  for (int i = 0; i < l.g_iProxyPasswordLen; ++i)
    out.push_back(i < static_cast<int>(l.g_sProxyPassword.size()) ? CredentialByte(l.g_sProxyPassword[i]) : 0);
  return out;
}

std::vector<uint8_t> Sock5ConnectRequest(Client& c) {
  std::vector<uint8_t> out{0x05, 0x01, 0x00, 0x01};
  const std::u16string& host = c.launch.g_sServerHost;
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    if (start > host.size()) {
      out.push_back(0);  // a missing part
      continue;
    }
    size_t dot = host.find(u'.', start);
    size_t end = dot == std::u16string::npos ? host.size() : dot;
    out.push_back(AddressPart(host.substr(start, end - start)));
    start = dot == std::u16string::npos ? host.size() + 1 : dot + 1;
  }
  const int32_t port = c.launch.g_iServerPort;
  out.push_back(static_cast<uint8_t>((port / 256) & 0xFF));
  out.push_back(static_cast<uint8_t>(port % 256));
  return out;
}

void ConnectToSock5Server(Client& c, Winsock& sock) {
  if (c.net.sock5Lookup) c.resolver.Cancel(c.net.sock5Lookup);
  c.net.sock5Lookup = 0;
  SkipOnError([&] { ResetRings(c); });
  SkipOnError([&] { c.net.g_bDirectReceive = 0; });
  SkipOnError([&] { sock.RemoteHost = c.launch.g_sProxyHost; });
  SkipOnError([&] { sock.RemotePort = c.launch.g_iProxyPort; });
  SkipOnError([&] { sock.Connect(); });
  if (!WaitForProxy(c, sock)) return;
  c.login.g_bSocketConnected = -1;
  c.net.g_iSock5Step = 0;
  ResetProxyRing(c);
  c.net.g_iSock5Step = 1;
  SendSock5Request(c, c.net.g_iSock5Step, sock);
  ArmTask(c.sched, TASK_WATCHDOG);
}

void SendSock5Request(Client& c, uint8_t& step, Winsock& sock) {
  std::vector<uint8_t> request;
  bool lookUp = false;
  bool refused = false;  // credentials too long for their length bytes
  SkipOnError([&] {
    switch (step) {
      case 1:
        request = Sock5Greeting();
        step = 2;
        break;
      case 3:
        request = Sock5AuthRequest(c);
        step = 4;
        if (request.empty()) refused = true;
        break;
      case 5:
        step = 6;
        if (DigitsAndDots(c.launch.g_sServerHost)) request = Sock5ConnectRequest(c);
        else lookUp = true;
        break;
      default:
        break;
    }
  });
  SkipOnError([&] { ResetProxyRing(c); });
  if (refused) {
    GiveUpProxy(c, sock, kProxyAuthFailed);
  } else if (lookUp) {
    SendConnectForName(c, sock);
  } else if (!request.empty()) {
    SendRequest(c, sock, request);
  }
}

int32_t Sock5AnswerLength(uint8_t step, const std::array<uint8_t, kProxyRingSize>& buffer, int32_t readPos,
                          int32_t have) {
  auto at = [&](int i) { return buffer[(readPos + i) % kProxyRingSize]; };
  switch (step) {
    case 2:
    case 4:
      return 2;
    case 6:
      if (have < 2 || at(0) != 5 || at(1) != 0) return 2;  // a refusal shows in two bytes
      if (have < 4) return 4;
      switch (at(3)) {
        case 1: return 10;                                  // IPv4 address and port
        case 3: return have < 5 ? 5 : 7 + at(4);            // a name of that length and port
        case 4: return 22;                                  // IPv6 address and port
        default: return 4;                                  // malformed: judged now
      }
    default:
      return 0;
  }
}

void HandleSock5Reply(Client& c, uint8_t& step, std::array<uint8_t, kProxyRingSize>& buffer, Winsock& sock) {
  TransportState& n = c.net;
  // Only the connection the last request went out on is answered.
  if (sock.ConnectionId() != n.sock5Connection) return;
  const int32_t have = (n.g_vProxyWritePos - n.g_iProxyReadPos + kProxyRingSize) % kProxyRingSize;
  const int32_t whole = Sock5AnswerLength(step, buffer, n.g_iProxyReadPos, have);
  if (whole == 0 || have < whole) return;
  const uint8_t b0 = buffer[n.g_iProxyReadPos];
  const uint8_t b1 = buffer[(n.g_iProxyReadPos + 1) % kProxyRingSize];
  c.sock5Deadline.SetEnabled(false);
  switch (step) {
    case 2:
      if (b0 == 5 && (b1 == 2 || b1 == 0)) {
        step = b1 == 2 ? 3 : 5;
        SendSock5Request(c, step, sock);
      } else {
        GiveUpProxy(c, sock, kProxyRequestFailed);
      }
      break;
    case 4:
      if (b0 == 1 && b1 == 0) {
        step = 5;
        SendSock5Request(c, step, sock);
      } else {
        GiveUpProxy(c, sock, kProxyAuthFailed);
      }
      break;
    case 6: {
      const uint8_t type = whole >= 4 ? buffer[(n.g_iProxyReadPos + 3) % kProxyRingSize] : 0;
      if (b0 == 5 && b1 == 0 && (type == 1 || type == 3 || type == 4)) {
        LinkUp(c);
      } else {
        GiveUpProxy(c, sock, kProxyConnectFailed);
      }
      break;
    }
    default:
      break;
  }
}

namespace {

// The handshake of the current connection ends at the step it awaits an
// answer of, with that step's message.
void GiveUpAtStep(Client& c) {
  TransportState& n = c.net;
  if (n.g_bDirectReceive || c.Winsock1.ConnectionId() != n.sock5Connection) return;
  switch (n.g_iSock5Step) {
    case 2: return GiveUpProxy(c, c.Winsock1, kProxyRequestFailed);
    case 4: return GiveUpProxy(c, c.Winsock1, kProxyAuthFailed);
    case 6: return GiveUpProxy(c, c.Winsock1, kProxyConnectFailed);
    default: return;
  }
}

}  // namespace

void Sock5AnswerOverdue(Client& c) {
  c.sock5Deadline.SetEnabled(false);
  GiveUpAtStep(c);
}

void Sock5ConnectionLost(Client& c) { GiveUpAtStep(c); }

}  // namespace qv
