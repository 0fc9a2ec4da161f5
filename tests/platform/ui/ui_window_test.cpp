#include "platform/ui/ui_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/print.h"
#include "tests/platform/ui/ui_test_form.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct WindowModel : ::testing::Test, UiFixture {};

TEST_F(WindowModel, LoadRunsFormLoadHiddenAndTheFirstShowingRaisesResize) {
  auto form = std::make_unique<TestForm>(desktop);
  form->log = &log;
  TestForm& f = static_cast<TestForm&>(desktop.Load(std::move(form)));
  EXPECT_THAT(log, ElementsAre("Form_Load"));
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_FALSE(f.Visible());
  f.Show();
  f.Show();
  EXPECT_THAT(log, ElementsAre("Form_Load", "Form_Resize 0"));
}

TEST_F(WindowModel, ResizeIsRaisedOnEveryChangeOfSizeOrStateAndOnlyThen) {
  struct Step {
    const char* what;
    std::function<void(TestForm&)> act;
    int resizes;
  };
  const Step steps[] = {
      {"same width", [](TestForm& f) { f.SetWidth(15000); }, 0},
      {"new width", [](TestForm& f) { f.SetWidth(15600); }, 1},
      {"new height", [](TestForm& f) { f.SetHeight(11940); }, 1},
      {"move only", [](TestForm& f) { f.Move(300, 300, 15600, 11940); }, 0},
      {"move and size", [](TestForm& f) { f.Move(0, 0, 15360, 11520); }, 1},
      {"minimise", [](TestForm& f) { f.SetWindowState(vbMinimized); }, 1},
      {"minimise again", [](TestForm& f) { f.SetWindowState(vbMinimized); }, 0},
      {"restore", [](TestForm& f) { f.SetWindowState(vbNormal); }, 1},
      {"maximise", [](TestForm& f) { f.SetWindowState(vbMaximized); }, 1},
      {"hide and show", [](TestForm& f) { f.Hide(), f.Show(); }, 0},
  };
  TestForm& f = NewForm();
  for (const auto& s : steps) {
    log.clear();
    s.act(f);
    EXPECT_EQ(static_cast<int>(log.size()), s.resizes) << s.what;
  }
}

TEST_F(WindowModel, UnloadRunsFormUnloadUnlessCancelledAndTakesTheWindowOffTheList) {
  TestForm& a = NewForm(true, u"A");
  TestForm& b = NewForm(true, u"B");
  int32_t ha = a.hWnd(), hb = b.hWnd();
  EXPECT_NE(ha, hb);
  a.cancelUnload = true;
  EXPECT_FALSE(a.Unload());
  EXPECT_TRUE(a.Visible());
  EXPECT_EQ(desktop.Windows().size(), 2u);
  EXPECT_TRUE(b.Unload());
  EXPECT_THAT(log, ElementsAre("Form_Unload", "Form_Unload"));
  ASSERT_EQ(desktop.Windows().size(), 1u);
  EXPECT_EQ(desktop.Windows()[0]->hWnd(), ha);
  EXPECT_EQ(desktop.Find(hb), nullptr);
}

TEST_F(WindowModel, LoadedWindowsAreFoundByCaptionAndTagInLoadOrder) {
  TestForm& table = NewForm(true, u"MainForm");
  TestForm& s2 = NewForm(false, u"frmSpeakBox");
  TestForm& s0 = NewForm(false, u"frmSpeakBox");
  s2.SetCaption(u"speakbox");
  s2.SetTag(u"2speak");
  s0.SetCaption(u"speakbox");
  s0.SetTag(u"0speak");
  table.SetCaption(u"Quonvale");
  auto bubbles = desktop.FindByCaption(u"speakbox");
  ASSERT_EQ(bubbles.size(), 2u);
  EXPECT_EQ(bubbles[0], &s2);
  EXPECT_EQ(bubbles[1], &s0);
  EXPECT_EQ(desktop.FindByTag(u"0speak"), &s0);
  EXPECT_EQ(desktop.FindByTag(u"1speak"), nullptr);
  EXPECT_EQ(desktop.FindWindowA(u"Quonvale"), table.hWnd());
  s0.Unload();
  EXPECT_EQ(desktop.FindByTag(u"0speak"), nullptr);
  EXPECT_EQ(desktop.FindByCaption(u"speakbox").size(), 1u);
}

TEST_F(WindowModel, KeysGoToTheWindowFirstWithKeyPreviewThenToTheFocusedControl) {
  struct Case {
    bool preview;
    bool focusBoard;
    int16_t swallowInForm;
    std::vector<std::string> expected;
    bool minimiseInForm = false;
  };
  const Case cases[] = {
      {false, true, -1, {"Board_KeyDown 112"}},
      {true, true, -1, {"Form_KeyDown 112", "Board_KeyDown 112"}},
      {true, true, 112, {"Form_KeyDown 112"}},  // a handler that clears the code ends the key
      {false, false, -1, {"Form_KeyDown 112"}},  // no focus: the window itself
      {true, false, -1, {"Form_KeyDown 112"}},   // ... once, even with preview
      // The key is the control's already: a window minimised by its own
      // handler still passes it on.
      {true, true, -1, {"Form_KeyDown 112", "Form_Resize 1", "Board_KeyDown 112"}, true},
  };
  for (const auto& c : cases) {
    UiFixture fx;
    TestForm& f = fx.NewForm();
    f.SetKeyPreview(c.preview);
    f.swallowInForm = c.swallowInForm;
    f.minimiseInForm = c.minimiseInForm;
    if (c.focusBoard) f.Board.SetFocus();
    fx.log.clear();
    EXPECT_TRUE(fx.ui.PressKey(f, 112));
    EXPECT_EQ(fx.log, c.expected) << "preview " << c.preview << " focus " << c.focusBoard;
  }
}

TEST_F(WindowModel, TypingIntoATextBoxAndEnter) {
  TestForm& f = NewForm();
  f.SetKeyPreview(true);
  f.swallowChar = 'x';
  ASSERT_TRUE(ui.Type(f.Input, u"ax你"));
  EXPECT_EQ(f.Input.Text(), u"a你");  // the x was swallowed by its KeyPress handler
  EXPECT_EQ(f.Input.SelStart(), 2);
  EXPECT_THAT(log, ElementsAre("Input_GotFocus", "Form_KeyDown 65", "Input_KeyDown 65", "Form_KeyPress 97",
                               "Input_KeyPress 97", "Form_KeyDown 88", "Input_KeyDown 88", "Form_KeyPress 120",
                               "Input_KeyPress 120", "Form_KeyPress -15133", "Input_KeyPress -15133"));
  log.clear();
  ASSERT_TRUE(ui.PressKey(f, 13));
  EXPECT_THAT(log, ElementsAre("Form_KeyDown 13", "Input_KeyDown 13", "Form_KeyPress 13", "Input_KeyPress 13"));
  EXPECT_EQ(f.Input.Text(), u"a你");  // a single-line box keeps no line break
  log.clear();
  f.Board.SetFocus();
  EXPECT_THAT(log, ElementsAre("Input_LostFocus"));
}

TEST_F(WindowModel, InputToAHiddenDisabledOrMinimisedWindowIsDropped) {
  struct Case {
    const char* what;
    std::function<void(TestForm&)> prepare;
  };
  const Case cases[] = {
      {"hidden", [](TestForm& f) { f.Hide(); }},
      {"disabled", [](TestForm& f) { f.SetEnabled(false); }},
      {"minimised", [](TestForm& f) { f.SetWindowState(vbMinimized); }},
      {"unloaded", [](TestForm& f) { f.Unload(); }},
  };
  for (const auto& c : cases) {
    UiFixture fx;
    TestForm& f = fx.NewForm();
    f.Input.SetFocus();
    f.Cards(0).SetVisible(true);
    // As if inside a handler: an unloaded window is freed only when the
    // handling ends, and input meanwhile must not reach it.
    Desktop::EventScope handling(fx.desktop);
    c.prepare(f);
    fx.log.clear();
    EXPECT_FALSE(fx.ui.PressKey(f, 65)) << c.what;
    EXPECT_FALSE(fx.ui.Click(f.Cards(0))) << c.what;
    EXPECT_FALSE(fx.ui.ClickAt(f, 100, 100)) << c.what;
    EXPECT_FALSE(fx.ui.Type(f.Input, u"a")) << c.what;
    EXPECT_THAT(fx.log, IsEmpty()) << c.what;
  }
}

TEST_F(WindowModel, AWindowTakesTheFocusOnlyWhenShownAndEnabled) {
  TestForm& a = NewForm();
  TestForm& b = NewForm();
  a.Show();
  b.Show();
  ASSERT_EQ(desktop.ActiveWindow(), &b);
  a.SetFocus();
  EXPECT_EQ(desktop.ActiveWindow(), &a);
  EXPECT_EQ(desktop.StackingOrder().front(), a.hWnd());
  b.SetEnabled(false);
  EXPECT_THROW(b.SetFocus(), RuntimeError) << "disabled";
  b.SetEnabled(true);
  b.Hide();
  EXPECT_THROW(b.SetFocus(), RuntimeError) << "hidden";
  EXPECT_EQ(desktop.ActiveWindow(), &a);
}

TEST_F(WindowModel, TimersOfAWindowStopWhenItUnloadsEvenFromTheirOwnHandler) {
  TestForm& f = NewForm();
  f.Tick.SetEnabled(true);
  ui.Advance(250);
  EXPECT_THAT(log, ElementsAre("Tick", "Tick"));
  f.unloadOnTick = true;
  ui.Advance(100);  // the handler unloads the window that owns the timer
  EXPECT_THAT(log, ElementsAre("Tick", "Tick", "Tick", "Form_Unload"));
  EXPECT_TRUE(desktop.Windows().empty());
  ui.Advance(1000);
  EXPECT_EQ(log.size(), 4u);

  TestForm& g = NewForm();
  g.Tick.SetEnabled(true);
  g.Unload();
  ui.Advance(1000);
  EXPECT_THAT(log, ElementsAre("Form_Unload"));
}

TEST_F(WindowModel, WindowProcedureChainAndTheDefaultSystemCommands) {
  TestForm& f = NewForm();
  std::vector<uint32_t> seen;
  int32_t old = 0;
  int32_t mine = desktop.AddWndProc([&](int32_t h, uint32_t msg, int32_t w, int32_t l) -> int32_t {
    seen.push_back(msg);
    if (msg == 1125) return 0;  // handled here
    return desktop.CallWindowProcA(old, h, msg, w, l);
  });
  old = desktop.SetWindowLongA(f.hWnd(), GWL_WNDPROC, mine);
  EXPECT_EQ(old, desktop.DefaultWndProc());
  EXPECT_EQ(desktop.GetWindowLongA(f.hWnd(), GWL_WNDPROC), mine);

  desktop.SendMessageA(f.hWnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(f.WindowState(), vbMinimized);
  EXPECT_TRUE(desktop.PostMessageA(f.hWnd(), WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_EQ(f.WindowState(), vbMinimized);  // posted: runs from the loop
  loop.DoEvents();
  EXPECT_EQ(f.WindowState(), vbNormal);
  desktop.SendMessageA(f.hWnd(), WM_SYSCOMMAND, 0xF012, 0);
  EXPECT_EQ(f.MovesStarted(), 1);
  desktop.SendMessageA(f.hWnd(), 1125, 0, 0);
  EXPECT_THAT(seen, ElementsAre(WM_SYSCOMMAND, WM_SYSCOMMAND, WM_SYSCOMMAND, 1125u));
  EXPECT_THAT(log, ElementsAre("Form_Resize 1", "Form_Resize 0"));

  EXPECT_EQ(desktop.SetWindowLongA(f.hWnd(), GWL_WNDPROC, old), mine);
  seen.clear();
  desktop.SendMessageA(f.hWnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_THAT(seen, IsEmpty());
  EXPECT_EQ(f.WindowState(), vbMinimized);
}

TEST_F(WindowModel, TopmostLayeredAndShapedWindows) {
  TestForm& table = NewForm(true, u"MainForm");
  TestForm& pop = NewForm(true, u"Talk");
  EXPECT_EQ(desktop.StackingOrder(), (std::vector<int32_t>{pop.hWnd(), table.hWnd()}));
  // Topmost and back: the table comes to the front without staying topmost.
  desktop.SetWindowPos(table.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(table.Topmost());
  desktop.SetWindowPos(table.hWnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(table.Topmost());
  EXPECT_EQ(desktop.StackingOrder(), (std::vector<int32_t>{table.hWnd(), pop.hWnd()}));
  // A topmost pop-up stays above, and SWP_NOSIZE still moves it (to 0, 0).
  pop.Move(3000, 4500, 4845, 2580);
  desktop.SetWindowPos(pop.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  table.Show();
  EXPECT_EQ(desktop.StackingOrder(), (std::vector<int32_t>{pop.hWnd(), table.hWnd()}));
  EXPECT_EQ(pop.Left(), 0);
  EXPECT_EQ(pop.Width(), 4845);

  EXPECT_FALSE(desktop.SetLayeredWindowAttributes(pop.hWnd(), 0, 200, LWA_ALPHA));  // not layered yet
  int32_t style = desktop.GetWindowLongA(pop.hWnd(), GWL_EXSTYLE);
  desktop.SetWindowLongA(pop.hWnd(), GWL_EXSTYLE, style | WS_EX_LAYERED);
  EXPECT_TRUE(desktop.SetLayeredWindowAttributes(pop.hWnd(), 0, 200, LWA_ALPHA));
  EXPECT_EQ(pop.Alpha(), 200);

  Region bubble{{{0, 0, 10, 1}, {2, 1, 8, 2}}};
  desktop.SetWindowRgn(pop.hWnd(), &bubble, true);
  ASSERT_NE(pop.WindowRegion(), nullptr);
  EXPECT_TRUE(pop.WindowRegion()->Contains(2, 1));
  EXPECT_FALSE(pop.WindowRegion()->Contains(1, 1));
  desktop.SetWindowRgn(pop.hWnd(), nullptr, true);
  EXPECT_EQ(pop.WindowRegion(), nullptr);
}

TEST_F(WindowModel, ScreenFactsAreConfigurable) {
  EXPECT_EQ(desktop.GetDeviceCaps(BITSPIXEL), 32);
  EXPECT_EQ(desktop.ScreenWidthTwips(), 1280 * 15);
  EXPECT_EQ(desktop.ScreenHeightTwips(), 1024 * 15);
  desktop.screen = {800, 600, 16, 2, 5, 1};
  EXPECT_EQ(desktop.GetDeviceCaps(BITSPIXEL), 16);
  EXPECT_EQ(desktop.ScreenWidthTwips(), 12000);
  EXPECT_EQ(desktop.GetVersionExA().majorVersion, 5);
}

}  // namespace
}  // namespace qv::test
