// Fuzz target for the way in: bytes arriving in chunks of any size, cut into
// frames by the receive ring and handed to the dispatcher by the main tick.
// The only outcome besides going on is a deliberate end of the process.
//
// Input: byte 0 sets the table's state (plug-in running, removal notices
// held, a game running, the frame stream or a proxy handshake, and the
// handshake's step: the answer to the greeting, to the password or to the
// CONNECT request); then chunks, each a length byte and that many bytes,
// with a few firings of the main tick after each. During a handshake the
// socket is connected to a listener on loopback, so the requests and the
// login frame really go out. The client's program folder holds chat.ini,
// so quick phrases find their lists, bubbles and voices.
//
// Bit 0x40 of byte 0 runs the tick over time instead: the table is logged in
// on a loopback connection, the keep-alive and the watchdog run, and each
// chunk is preceded by a time byte, the half-seconds the loop runs before the
// chunk arrives (0: chunks arrive back to back and can fill the receive
// ring; many long pauses in a game reach the silence rule). Bit 0x80 then
// has the peer close the connection at once, for the watchdog to find.
#include <stdlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstdint>
#include <memory>
#include <vector>

#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace {

struct QuietPlugin : qv::PropDll {
  void Rec_MSG(qv::Frame&) override {}
  void rec_state(int16_t, int16_t, int16_t) override {}
};

// A program folder with chat.ini, made once per run.
const std::string& AppFolder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/frames_fuzz_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    std::ofstream(pattern + "/chat.ini", std::ios::binary)
        << "[Phrase1]\r\nnum=3\r\n1=\xC4\xE3\xBA\xC3\r\n2=hi\r\n3=bye\r\n[Phrase2]\r\nnum=1\r\n1=ok\r\n";
    static std::string keep = pattern;
    atexit([] { std::remove((keep + "/chat.ini").c_str()), ::rmdir(keep.c_str()); });
    return pattern;
  }();
  return folder;
}

// The proxy's side: a listener on loopback for the whole run; each input's
// connection is accepted and closed when the input is done.
int ProxyListener(int& port) {
  static int fd = -1;
  static int boundPort = 0;
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    boundPort = ntohs(a.sin_port);
  }
  port = boundPort;
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  qv::Client c;
  auto* dir = static_cast<qv::FakeWindowDirectory*>(c.windows.get());
  dir->Add(u"Dravik山庄");
  c.lobby.g_sLobbyTitle = u"Dravik山庄";
  qv::FillPictureTables(c);
  c.process.SetAppPath("/nonexistent-quonvale-folder");  // settlements save no history here
  qv::LayoutSeatArea(c);
  qv::LayoutPlayArea(c);
  c.process.SetAppPath(AppFolder());
  qv::SetResourcePaths(c);
  qv::InitSound(c, c.forms.MainForm());
  c.forms.MainForm().Show();
  c.forms.MainForm().TimerBong.SetEnabled(true);

  const uint8_t mode = data[0];
  const bool overTime = (mode & 0x40) != 0;
  if (mode & 1) {
    c.props.g_oPropDll = std::make_unique<QuietPlugin>();
    c.props.Prop_GameDllState = 1;
  }
  c.sched.g_bHoldMsg21 = (mode & 2) ? -1 : 0;
  c.game.g_bGameRunning = (mode & 4) ? -1 : 0;
  c.net.g_bDirectReceive = (mode & 8) ? 0 : -1;
  int accepted = -1;
  if ((mode & 8) || overTime) {
    static constexpr uint8_t kSteps[] = {2, 4, 6};
    int port = 0;
    int listener = ProxyListener(port);
    c.loop.SetRealPollMicros(1000);
    c.Winsock1.RemoteHost = u"127.0.0.1";
    c.Winsock1.RemotePort = port;
    c.Winsock1.Connect();
    c.loop.RunUntil([&] { return c.Winsock1.State() != qv::Winsock::sckConnecting; }, c.loop.NowMicros() + 5'000'000);
    accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    c.net.g_iSock5Step = kSteps[(mode >> 4) % 3];
  }
  if (overTime && !(mode & 8)) {
    // Logged in on this connection: queued frames go out.
    c.net.loginWrittenOn = c.Winsock1.ConnectionId();
    c.login.g_bSocketConnected = -1;
    c.sched.g_bReconnectAllowed = -1;
    c.forms.MainForm().TimerKeepAlive.SetEnabled(true);
    qv::ArmTask(c.sched, qv::TASK_WATCHDOG);
    if ((mode & 0x80) && accepted >= 0) {
      ::close(accepted);
      accepted = -1;
    }
  }
  struct CloseAccepted {
    int& fd;
    ~CloseAccepted() {
      if (fd >= 0) ::close(fd);
    }
  } closeAccepted{accepted};

  try {
    size_t at = 1;
    while (at < size) {
      if (overTime) c.loop.RunFor(int64_t{data[at++]} * 500);
      if (at >= size) break;
      size_t n = data[at++];
      if (n > size - at) n = size - at;
      qv::ReceiveBytes(c, std::vector<uint8_t>(data + at, data + at + n));
      at += n;
      if (!overTime) c.loop.RunFor(120);
    }
    c.loop.RunFor(2000);
  } catch (const qv::ProcessEnded&) {
    // A deliberate end: a full ring, the lobby gone, a handler's own end.
  }
  return 0;
}
