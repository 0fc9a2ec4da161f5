// Measures the display on an X server of its own (Xvfb, 1024 × 768 × 24):
// a full redraw of the table window with the controls of a dealt hand
// shown (goal under 4 ms), a redraw after one card is raised (goal under
// 1 ms), and the CPU of an idle client with the table shown over 10 s
// (goal under 1% of one core), also with the test-pattern camera running in
// its pane over the own avatar (ten frames a second). Prints the figures; exits 1 only far beyond
// a goal (ten times it).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "controls/anigif/gif_first_frame.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/display/display_backend.h"
#include "platform/media/video_component.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

using qv::bench::CpuSeconds;
using qv::bench::WallSeconds;

}  // namespace

int main() {
  qv::tools::Xvfb xvfb("1024x768x24");
  const std::string& display = xvfb.display();
  if (display.empty()) {
    std::printf("display: Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  int status = 1;
  {
    std::unique_ptr<qv::DisplayBackend> screen = qv::OpenSdlDisplay(qv::DecodeGifFirstFrame);
    if (!screen) {
      std::printf("display: SDL could not open the X server\n");
      return 1;
    }
    qv::ClientOptions o;
    o.virtualClock = false;
    o.screen = screen->Screen();
    qv::Client c{o};
    qv::MainForm& t = c.forms.MainForm();
    t.Move(0, 0, 1024 * 15, 768 * 15);
    t.Pic1.Move(0, 0, 1024 * 15, 768 * 15);

    // A dealt hand's table: three hands of cards (17, 17 and 20), and every
    // other picture of the table shown with a picture of the set, laid out
    // over the surface.
    std::vector<int32_t> ids = c.desktop.resources.Ids(u"GIF");
    size_t next = 0;
    auto picture = [&](qv::Image& im) {
      qv::LoadResourcePicture(c.desktop.resources, ids[next++ % ids.size()], u"GIF", im);
      im.SetVisible(true);
    };
    int shown = 0;
    qv::ControlArray<qv::Image>* hands[3] = {&t.cardImage0, &t.cardImage1, &t.cardImage2};
    const int counts[3] = {20, 17, 17};
    for (int h = 0; h < 3; ++h)
      for (int i = 0; i < counts[h]; ++i) {
        qv::Image& card = i == 0 ? (*hands[h])(0) : hands[h]->Load(i);
        picture(card);
        float x = h == 0 ? 3000 + i * 270 : (h == 1 ? 600 : 13000);
        float y = h == 0 ? 8700 : 1500 + i * 300;
        card.Move(x, y);
        ++shown;
      }
    int k = 0;
    for (qv::Control* ctl : t.Controls()) {
      auto* im = dynamic_cast<qv::Image*>(ctl);
      if (!im || &im->container() != &t.Pic1 || !im->GetPicture().IsNothing()) continue;
      picture(*im);
      im->Move(static_cast<float>((k % 12) * 1200 + 300), static_cast<float>((k / 12) * 900 + 300));
      ++k;
    }
    // More pictures on the surface (the played cards of the seats) up to
    // about 200 controls shown.
    shown = 0;
    for (qv::Control* ctl : t.Controls()) shown += ctl->Visible() && ctl->container().Shown();
    for (int i = 1; shown < 200 && i < 200; ++i, ++shown) {
      qv::Image& played = t.imgDravik.Load(i);
      picture(played);
      played.Move(static_cast<float>(2000 + (i % 30) * 300), static_cast<float>(4000 + (i / 30) * 600));
    }
    t.Show();
    shown = 0;
    for (qv::Control* ctl : t.Controls()) shown += ctl->Visible() && ctl->container().Shown();
    screen->Attach(c.desktop);
    screen->Present();  // the first drawing decodes every picture

    const int fullRounds = 100;
    double w0 = WallSeconds();
    for (int i = 0; i < fullRounds; ++i) {
      t.Pic1.style.backColor = (i & 1) ? 0x336633 : 0x335533;  // every pixel of the surface changes
      screen->Present();
    }
    double fullMs = (WallSeconds() - w0) * 1000 / fullRounds;

    qv::Image& raised = t.cardImage0(10);
    const int raiseRounds = 400;
    w0 = WallSeconds();
    for (int i = 0; i < raiseRounds; ++i) {
      raised.SetTop(raised.Top() + ((i & 1) ? 360.0f : -360.0f));
      screen->Present();
    }
    double raiseMs = (WallSeconds() - w0) * 1000 / raiseRounds;

    double c0 = CpuSeconds();
    w0 = WallSeconds();
    c.loop.RunFor(10000);
    double idleCpu = CpuSeconds() - c0;
    double idleWall = WallSeconds() - w0;
    double idlePercent = 100.0 * idleCpu / idleWall;

    // The camera on: only its pane changes, ten times a second.
    screen->SetHostPainter(qv::ControlKind::VideoCapture, qv::VideoControlFrame);
    t.vcap1.Move(40, 500, 160, 120);
    t.vcap1.SetVisible(true);
    t.vcap1.ZOrder(0);
    t.vcap1.OpenDevice();
    t.vcap1.StartCapture();
    c.loop.RunFor(1000);
    c0 = CpuSeconds();
    w0 = WallSeconds();
    c.loop.RunFor(10000);
    double cameraPercent = 100.0 * (CpuSeconds() - c0) / (WallSeconds() - w0);
    t.vcap1.StopCapture();

    std::printf("table at 1024 x 768 with %d controls shown\n", shown);
    std::printf("full redraw:             %.3f ms (goal under 4 ms)\n", fullMs);
    std::printf("redraw after a raise:    %.3f ms (goal under 1 ms)\n", raiseMs);
    std::printf("idle with the table:     wall %.3f s, cpu %.4f s, %.3f%% of one core (goal under 1%%)\n", idleWall,
                idleCpu, idlePercent);
    std::printf("idle with the camera on:  %.3f%% of one core, %u frames (goal under 1%%)\n", cameraPercent,
                t.vcap1.FramesCaptured());
    bool within = fullMs < 4 && raiseMs < 1 && idlePercent < 1 && cameraPercent < 1;
    std::printf("%s\n", within ? "within the goals" : "over a goal: a loaded machine, or a fault");
    bool ok = fullMs < 40 && raiseMs < 10 && idlePercent < 10 && cameraPercent < 10;
    if (!ok) std::printf("FAR OVER A GOAL (ten times it)\n");
    status = ok ? 0 : 1;
    screen->Detach();
  }
  return status;
}
