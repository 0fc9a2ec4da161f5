// Fuzz target for the way in: bytes arriving in chunks of any size, cut into
// frames by the receive ring and handed to the dispatcher by the main tick.
// The only outcome besides going on is a deliberate end of the process.
//
// Input: byte 0 sets the table's state (plug-in running and polled, removal notices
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
// ring; many long pauses in a game reach the silence rule). One input runs
// at most kMaxVirtualMs of the loop's clock in pauses, and of those at most
// kMaxQuietMs while no game runs (nothing then counts towards the silence
// rule: the keep-alive, the watchdog and a reconnect's count are all the
// clock moves, and each repeats within it); time bytes beyond count as 0. The virtual clock moves without real waits: nothing is awaited
// from the peer (chunks arrive through the receive path directly), and on
// loopback what the client sends and the peer's close are there at once.
// Bit 0x80 then has the peer close the connection at once, for the watchdog
// to find.
//
// Without a handshake (bit 0x08 clear) two more bits count: 0x10 seats the
// table first, the way the server does (an accepted login reply and three
// players: alice in the own seat with flag 1, bob with 2, carol with 4), so
// that the chunks meet a seated table; 0x20 takes a second byte of modes:
// 1 watching, 2 the table window minimised, 4 the small screen's layout, 8
// a hand dealt after the seating (17 cards, the wild 9, two bottom cards), so
// that the chunks meet a hand under way.
#include <stdlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "platform/text/gbk.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace {

// The pauses one input may ask for in all: enough for the silence rule
// (5,000 receive looks, about 500 s) and a watchdog after it.
constexpr int64_t kMaxVirtualMs = 640'000;
// The pauses outside a game: keep-alives, the watchdog's look and a
// reconnect window's count to its giving up (21 tries 3 s apart).
constexpr int64_t kMaxQuietMs = 90'000;

// The plug-in of bit 0x01: it keeps the last chest information frame
// (message 46) it is handed, and answers the score information with it:
// bytes 16 on, three GBK texts ended by a zero byte, the seats' score lines
// ("|" between lines), and bytes 200-202 the seats' gold.
struct QuietPlugin : qv::PropDll {
  void Rec_MSG(qv::Frame& f) override {
    if (f[qv::kFrameMsgNo] == 46) chestInfo = f;
  }
  int16_t GetScoreInfo(qv::SeatExtraLines& lines, qv::SeatExtraValues& gold, qv::ChestSeatTexts&) override {
    if (!chestInfo) return 0;
    size_t at = 16;
    for (int s = 0; s < 3; ++s) {
      std::string text;
      while (at < 200 && (*chestInfo)[at] != 0) text += static_cast<char>((*chestInfo)[at++]);
      ++at;
      lines[s] = qv::GbkToText(text);
      gold[s] = (*chestInfo)[200 + s];
    }
    return 1;
  }
  std::optional<qv::Frame> chestInfo;
  void rec_state(int16_t, int16_t, int16_t) override {}
  void ClearUser(int16_t) override {}
  bool SetUserinfo(std::u16string&, std::u16string&, uint8_t&, int16_t&, bool, uint8_t&, std::u16string&,
                   std::u16string&) override {
    return true;
  }
};

// The frames that seat the table: the login reply, then alice, bob, carol.
std::vector<uint8_t> SeatingFrames() {
  std::vector<uint8_t> out;
  auto add = [&](const qv::Frame& f) { out.insert(out.end(), f.begin(), f.end()); };
  qv::Frame login = qv::NewFrame(qv::MSG_LOGIN);
  login[11] = 30;
  login[15] = qv::LOGIN_OK;
  add(login);
  const char* names[] = {"alice", "bob", "carol"};
  const uint8_t flags[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    qv::Frame f = qv::NewFrame(qv::MSG_PLAYER_INFO, 1);
    for (size_t k = 0; names[i][k] != '\0'; ++k) f[16 + k] = f[168 + k] = static_cast<uint8_t>(names[i][k]);
    f[48] = 'm';
    f[49] = static_cast<uint8_t>('1' + i);
    f[97] = 0x13;  // 4,864 coins
    f[226] = flags[i];
    add(f);
  }
  return out;
}

// The deal of a hand: 17 own cards from the 3 up (the 9s wild), the wild 9
// of diamonds, two bottom cards, a fee text.
std::vector<uint8_t> DealFrame() {
  qv::Frame f = qv::NewFrame(qv::MSG_DEAL);
  f[8] = 60, f[9] = 1, f[10] = 9, f[11] = 1;
  f[15] = 17;
  for (int j = 0; j < 17; ++j) {
    const uint8_t rank = static_cast<uint8_t>(3 + j % 13);
    f[16 + 4 * j] = static_cast<uint8_t>(1 << (j % 4));
    f[17 + 4 * j] = rank;
    f[18 + 4 * j] = rank == 9 ? 1 : 0;
    f[19 + 4 * j] = static_cast<uint8_t>(j + 1);
  }
  f[88] = 4, f[89] = 3, f[91] = 40;
  f[92] = 8, f[93] = 3, f[95] = 41;
  f[117] = 'f', f[118] = 'e', f[119] = 'e';
  return std::vector<uint8_t>(f.begin(), f.end());
}

// A program folder with chat.ini, made once per run.
const std::string& AppFolder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/frames_fuzz_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    std::ofstream(pattern + "/chat.ini", std::ios::binary)
        << "[Phrase1]\r\nnum=3\r\n1=\xC4\xE3\xBA\xC3\r\n2=hi\r\n3=bye\r\n[Phrase2]\r\nnum=1\r\n1=ok\r\n";
    static std::string keep = pattern;
    // Whatever the clients wrote there too (the table's info file).
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(keep, ignored);
    });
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

// The client of one input has no camera: the model camera's frames, each
// encoded as a BMP file on the loop's timer, took most of this target's time
// and are the video target's subject, not this one's.
qv::ClientOptions WithoutCamera() {
  qv::ClientOptions o;
  o.camera = "none";
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  qv::Client c{WithoutCamera()};
  auto* dir = static_cast<qv::FakeWindowDirectory*>(c.windows.get());
  dir->Add(u"Dravik山庄");
  c.lobby.g_sLobbyTitle = u"Dravik山庄";
  const uint8_t mode = data[0];
  const bool handshake = (mode & 8) != 0;
  const bool seated = !handshake && (mode & 0x10);
  size_t at = 1;
  uint8_t more = 0;
  if (!handshake && (mode & 0x20) && at < size) more = data[at++];
  if (more & 4) c.layout.g_dScaleX = c.layout.g_dScaleY = 0.78125f;
  qv::FillPictureTables(c);
  c.process.SetAppPath("/nonexistent-quonvale-folder");  // settlements save no history here
  qv::LayoutSeatArea(c);
  qv::LayoutPlayArea(c);
  c.process.SetAppPath(AppFolder());
  qv::SetResourcePaths(c);
  qv::InitSound(c, c.forms.MainForm());
  c.forms.MainForm().Show();
  c.forms.MainForm().TimerBong.SetEnabled(true);
  if (more & 1) c.launch.g_bSpectator = -1;
  if (more & 2) c.forms.MainForm().SetWindowState(qv::vbMinimized);

  const bool overTime = (mode & 0x40) != 0;
  if (mode & 1) {
    c.props.g_oPropDll = std::make_unique<QuietPlugin>();
    c.props.Prop_GameDllState = 1;
    c.props.g_bPropReady = -1;  // polled by the main tick
    c.launch.Prop_swicth = 1;   // the seating keeps it running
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
    // Connected: nothing more is awaited from the peer.
    c.loop.SetRealPollMicros(0);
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
    if (seated) {
      qv::ReceiveBytes(c, SeatingFrames());
      c.loop.RunFor(400);
      if (more & 8) {
        qv::ReceiveBytes(c, DealFrame());
        c.loop.RunFor(1000);
      }
    }
    int64_t pausedMs = 0, quietMs = 0;
    while (at < size) {
      if (overTime) {
        int64_t pause = std::min<int64_t>(int64_t{data[at++]} * 500, kMaxVirtualMs - pausedMs);
        if (!c.game.g_bGameRunning) {
          pause = std::min(pause, kMaxQuietMs - quietMs);
          quietMs += pause;
        }
        pausedMs += pause;
        c.loop.RunFor(pause);
      }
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
