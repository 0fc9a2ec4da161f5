// Measures the video chat at rest: a seated client on a live connection
// whose camera runs through the real GStreamer pipeline with its test source
// (`pattern`: ten frames a second, each shown in the own pane, kept and drawn
// into the own video window, frm_Local, which is shown) over 10 s of real
// time, with the tick and the keep-alive running, as the transport's measure
// at rest. The process's whole CPU time counts, the pipeline's streaming
// threads included. The goal is under 1% of one core. Also the cost of one
// captured frame on the loop's thread (kept and drawn). Prints the figures;
// exits 1 only far beyond the goal (10%, ten times it), as a guard against
// a loop that spins.
#include <cstdio>

#include "bench/measure.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "support/loopback.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"
#include "video/frm_video.h"
#include "video/video.h"

using qv::bench::CpuSeconds;
namespace {
double Now() { return qv::bench::WallSeconds(); }
}  // namespace

int main() {
  qv::ClientOptions o;
  o.virtualClock = false;
  o.camera = "pattern";
  qv::Client c{o};
  qv::FillPictureTables(c);
  qv::LayoutSeatArea(c);
  qv::LayoutPlayArea(c);
  qv::MainForm& t = c.forms.MainForm();
  qv::test::LoopbackPeer peer;
  c.Winsock1.RemoteHost = u"127.0.0.1";
  c.Winsock1.RemotePort = peer.Port();
  c.Winsock1.Connect();
  c.loop.RunUntil([&] { peer.TryAccept(); return c.Winsock1.State() == 7 && peer.Connected(); },
                  c.loop.NowMicros() + 60'000'000);
  c.net.g_bDirectReceive = -1;
  c.game.custom[0].name = u"alice";

  // One captured frame: kept and drawn into the shown own window.
  qv::OpenLocalVideo(c);
  qv::ImCmd_Click(c, 1);  // frm_Local shown
  const bool paneShown = t.vcap1.Capturing() && t.vcap1.Visible() && t.PicLocal(0).Visible();
  constexpr int kFrames = 2000;
  double t0 = Now();
  for (int i = 0; i < kFrames; ++i) {
    qv::VideoBytes frame = qv::PatternFrame(static_cast<uint32_t>(i));
    qv::vcap1_FrameCaptured(c, frame);
  }
  double perFrame = (Now() - t0) / kFrames;

  t.TimerBong.SetEnabled(true);
  t.TimerKeepAlive.SetEnabled(true);
  const uint32_t before = t.vcap1.FramesCaptured();
  double w0 = Now(), cpu0 = CpuSeconds();
  int64_t end = c.loop.NowMicros() + 10'000'000;
  while (c.loop.NowMicros() < end) {
    c.loop.PumpOnce(end);
    peer.ReadAvailable();
  }
  double wall = Now() - w0, cpu = CpuSeconds() - cpu0;
  double percent = 100.0 * cpu / wall;
  const uint32_t captured = t.vcap1.FramesCaptured() - before;
  const bool drawn = c.forms.Shown(u"frm_Local") && c.forms.frm_Local().vshow1.Frame().HasPixels();

  std::printf("one captured frame (kept, drawn in frm_Local): %.1f us\n", perFrame * 1e6);
  std::printf("seated client, pattern camera through GStreamer, own pane and frm_Local shown: wall %.2f s, "
              "cpu %.4f s, %.3f%% of one core, "
              "%u frames\n",
              wall, cpu, percent, captured);
  std::printf("%s\n", percent < 1.0 ? "within the goal (under 1%)" : "over the goal (1%): a loaded machine, or a fault");
  bool ok = percent < 10.0 && captured >= 80 && drawn && paneShown;
  if (!ok) std::printf("FAR OVER THE GOAL (10%% or more), or the camera did not run, or the pane or the window drew nothing\n");
  return ok ? 0 : 1;
}
