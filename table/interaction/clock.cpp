#include "table/interaction/clock.h"

#include "core/client.h"
#include "core/main_form.h"

namespace qv {

namespace {
constexpr int32_t kClockAnimation = 198;
}

void Timer1_Timer(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.Timer1.SetEnabled(false);
  t.Time_Img.LoadAnimatedGIF_Array(c.desktop.resources.Data(u"GIF", kClockAnimation));
  t.Time_Img.SetLoops(0);
  t.Time_Img.ZOrder(0);
  t.Number.ZOrder(0);
}

}  // namespace qv
