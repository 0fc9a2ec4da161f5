// Every window and control that shows something has a size: after the
// table's start-up at each screen size, and after every window's load, no
// window is a dot and no visible label, list or text box is placed with a
// position and no size (an auto-sized label takes its caption's size, an
// image its picture's). A label without text is sized where it is used (a
// click area, a tooltip box, the plug-in's label).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "game/play_forms.h"
#include "platform/text/gbk.h"
#include "support/served_client.h"
#include "support/table_scripts.h"
#include "table/layout/vos_set.h"
#include "video/frm_video.h"

namespace qv::tools {
namespace {

// What is wrong with the sizes of `w` and its controls, one line each.
std::vector<std::string> Unsized(const Window& w) {
  std::vector<std::string> out;
  const std::string name = TextToUtf8(w.Name());
  if (w.Width() < 2 * kTwipsPerPixel || w.Height() < 2 * kTwipsPerPixel)
    out.push_back(name + " is " + std::to_string(w.Width() / kTwipsPerPixel) + " x " +
                  std::to_string(w.Height() / kTwipsPerPixel) + " pixels");
  for (const Control* c : w.Controls()) {
    bool flat = c->WidthPx() < 1 || c->HeightPx() < 1;
    if (!flat || !c->Visible()) continue;
    bool shows = false;
    switch (c->Kind()) {
      case ControlKind::Label: {
        const auto& l = static_cast<const Label&>(*c);
        shows = !l.Caption().empty();
        break;
      }
      case ControlKind::ListBox:
      case ControlKind::TextBox:
        shows = true;
        break;
      case ControlKind::Image:
        shows = !static_cast<const Image&>(*c).GetPicture().IsNothing();
        break;
      default:
        break;
    }
    if (shows) out.push_back(name + "." + TextToUtf8(c->DisplayName()) + " has no size");
  }
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(WindowSizesTest, NoWindowOrControlIsPlacedWithoutASizeAtAnyScreenSize) {
  for (ScreenInfo screen : {ScreenInfo{1024, 768}, ScreenInfo{800, 600}, ScreenInfo{1280, 1024}}) {
    const std::string size = std::to_string(screen.widthPx) + "x" + std::to_string(screen.heightPx);
    test::ServedClient run({.realPollMicros = 2000, .script = ParseScript(ReadTableScript("seated.txt")),
                            .screen = screen});
    Client& c = *run.c;
    ASSERT_TRUE(run.RunUntil([&] { return c.dispatch.g_iPlayersPresent == 3; }, 120)) << run.log.str();
    EXPECT_EQ(Lines(Unsized(c.forms.MainForm())), "") << size << " after the start-up";
    // The reconnect window is never shown.
    std::vector<Window*> windows = {&c.forms.frmExit(),     &c.forms.frmOtherExit(),
                                    &c.forms.frmSelect(),   &c.forms.ChuPai(),       &c.forms.Score(),
                                    &c.forms.Hero(),        &c.forms.Information(),  &c.forms.Talk(),
                                    &c.forms.huifu(),       &c.forms.VosSet(),       &c.forms.FrmDialect(),
                                    &c.forms.frmTiShi(),    &c.forms.frm_Local(),    &c.forms.frm_Remote1(),
                                    &c.forms.frm_Remote2()};
    for (Window* w : windows) EXPECT_EQ(Lines(Unsized(*w)), "") << size << " after its load";
  }
}

}  // namespace
}  // namespace qv::tools
