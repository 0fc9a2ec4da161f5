// Measures the transport: the cost of one frame out (SendFrame, the send
// task, the socket) and of one frame in (the receive task, the dispatcher),
// and the CPU a connected client uses at rest (the 50 ms tick and the
// keep-alive) over 10 s of real time, whose goal is under 0.5% of a core.
// Prints the figures; exits 1 only far beyond the goal (5%, ten times it), as
// a guard against a loop that spins.
#include <cstdio>

#include "bench/measure.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "table/layout/picture_tables.h"
#include "support/loopback.h"

using qv::bench::CpuSeconds;
namespace {
double Now() { return qv::bench::WallSeconds(); }
}  // namespace

int main() {
  qv::ClientOptions o;
  o.virtualClock = false;
  qv::Client c{o};
  qv::FillPictureTables(c);
  qv::test::LoopbackPeer peer;
  c.Winsock1.RemoteHost = u"127.0.0.1";
  c.Winsock1.RemotePort = peer.Port();
  c.Winsock1.Connect();
  c.loop.RunUntil([&] { peer.TryAccept(); return c.Winsock1.State() == 7 && peer.Connected(); }, c.loop.NowMicros() + 60'000'000);
  c.net.g_bDirectReceive = -1;
  qv::Frame login = qv::NewFrame(qv::MSG_LOGIN);
  qv::WriteFrameToSocket(c, login);
  peer.Read(qv::kFrameSize);

  // One frame out: queue it, one firing of the tick writes it to the socket.
  constexpr int kFrames = 20000;
  double t0 = Now();
  for (int i = 0; i < kFrames; ++i) {
    qv::Frame f = qv::NewFrame(qv::MSG_READY, 1);
    qv::SendFrame(c, f);
    qv::TimerBong_Timer(c);
    if (i % 64 == 63) peer.ReadAvailable();
  }
  double outPerFrame = (Now() - t0) / kFrames;
  peer.ReadAvailable();

  // One frame in: stored as it arrives, one firing of the tick dispatches it.
  std::vector<uint8_t> bytes(qv::kFrameSize);
  bytes[3] = 99;  // a number no branch names: dropped with the plug-in off
  t0 = Now();
  for (int i = 0; i < kFrames; ++i) {
    qv::ReceiveBytes(c, bytes);
    qv::TimerBong_Timer(c);
  }
  double inPerFrame = (Now() - t0) / kFrames;

  // At rest: the tick and the keep-alive on a live connection.
  c.forms.MainForm().TimerBong.SetEnabled(true);
  c.forms.MainForm().TimerKeepAlive.SetEnabled(true);
  double w0 = Now(), cpu0 = CpuSeconds();
  int64_t end = c.loop.NowMicros() + 10'000'000;
  while (c.loop.NowMicros() < end) {
    c.loop.PumpOnce(end);
    peer.ReadAvailable();
  }
  double wall = Now() - w0, cpu = CpuSeconds() - cpu0;
  double percent = 100.0 * cpu / wall;

  std::printf("one frame out (SendFrame, send task, socket): %.2f us\n", outPerFrame * 1e6);
  std::printf("one frame in (receive task, dispatcher):      %.2f us\n", inPerFrame * 1e6);
  std::printf("connected client at rest: wall %.2f s, cpu %.4f s, %.3f%% of one core\n", wall, cpu, percent);
  std::printf("%s\n", percent < 0.5 ? "within the goal (under 0.5%)" : "over the goal (0.5%): a loaded machine, or a fault");
  bool ok = percent < 5.0;
  if (!ok) std::printf("FAR OVER THE GOAL (5%% or more): the loop spins\n");
  return ok ? 0 : 1;
}
