#include "table/interaction/clock.h"

#include <string>

#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "platform/text/gbk.h"

namespace qv {

namespace {

constexpr int32_t kClockAnimation = 198;

void LoadClockFace(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.Time_Img.LoadAnimatedGIF_Array(c.desktop.resources.Data(u"GIF", kClockAnimation));
  t.Time_Img.SetLoops(0);
}

}  // namespace

void Timer1_Timer(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.Timer1.SetEnabled(false);
  LoadClockFace(c);
  t.Time_Img.ZOrder(0);
  t.Number.ZOrder(0);
}

void PlaceClock(Client& c, float x, float y) {
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  t.Time_Img.SetLeft(x);
  t.Time_Img.SetTop(y);
  t.Number.SetLeft(t.Time_Img.Left() + 26 * sx);
  t.Number.SetTop(t.Time_Img.Top() + 26 * sy);
  if (sx < 1) {
    t.Number.SetLeft(t.Time_Img.Left() + 33 * sx);
    t.Number.SetTop(t.Time_Img.Top() + 31 * sy);
  }
}

void PlaceClockAtSeat(Client& c, int seat) {
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  PlaceClock(c, seat == 1 ? 5 * sx : t.Dravik.Left() + 5 * sx, 200 * sy);
}

void ShowClock(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.Number.SetCaption(Utf8ToText(std::to_string(c.core.g_iCountdown)));
  t.Number.SetForeColor(0);
  t.Number.SetVisible(true);
  // The layout empties the clock and the bidding's Timer1 gives it its
  // animation; a countdown before the first bid (the ready countdown after
  // the seats fill) would otherwise show its digits on no face.
  if (!t.Time_Img.HasAnimation()) LoadClockFace(c);
  t.Time_Img.SetVisible(true);
  t.Time_Img.ZOrder(0);
  t.Number.ZOrder(0);
}

void HideClock(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.Time_Img.SetVisible(false);
  t.Number.SetVisible(false);
}

void StopTurnClock(Client& c) {
  MainForm& t = c.forms.MainForm();
  DisarmTask(c.sched, TASK_TURN_COUNTDOWN);
  HideClock(c);
  c.interaction.g_bAwaitingPlay = 0;
  for (int16_t i = 0; i <= 2; ++i) t.Operation(i).SetVisible(false);  // play, hint, pass
}

}  // namespace qv
