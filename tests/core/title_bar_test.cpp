#include "core/title_bar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "chat/chat_forms.h"
#include "core/exit_forms.h"
#include "support/print.h"
#include "support/seated_table.h"
#include "table/layout/vos_set.h"

namespace qv {
namespace {

using test::SeatedTable;

struct Paint {
  float x, y, w, h, sx, sy, sw, sh;
  friend bool operator==(const Paint&, const Paint&) = default;
};
std::ostream& operator<<(std::ostream& os, const Paint& p) {
  return os << "(" << p.x << ", " << p.y << ", " << p.w << ", " << p.h << " <- " << p.sx << ", " << p.sy << ", "
            << p.sw << ", " << p.sh << ")";
}

// The eight pieces of the border for a window of W x H twips.
std::vector<Paint> Border(float W, float H) {
  return {
      {0, 0, 120, 300, 0, 0, 120, 300},
      {120, 0, W - 240, 300, 120, 0, 120, 300},
      {W - 120, 0, 120, 300, 570, 0, 120, 300},
      {0, 300, 120, H - 420, 0, 300, 120, 2880},
      {W - 120, 300, 120, H - 420, 570, 300, 120, 2880},
      {0, H - 120, 120, 120, 0, 3180, 120, 120},
      {120, H - 120, W - 240, 120, 120, 3180, 120, 120},
      {W - 120, H - 120, 120, 120, 570, 3180, 120, 120},
  };
}

std::vector<Paint> Painted(const Window& w) {
  std::vector<Paint> out;
  for (const PaintCall& p : w.PaintCalls()) {
    EXPECT_EQ(p.picture.designName, u"skin frame");
    out.push_back({p.x, p.y, p.width, p.height, p.srcX, p.srcY, p.srcWidth, p.srcHeight});
  }
  return out;
}

// The start-up on a screen, with a command line that connects nowhere.
struct StartedTable {
  std::filesystem::path dir;
  std::unique_ptr<Client> c;
  explicit StartedTable(ScreenInfo screen) {
    char tmpl[] = "/tmp/qv-title-XXXXXX";
    dir = mkdtemp(tmpl);
    ClientOptions o;
    o.runStartup = true;
    o.screen = screen;
    c = std::make_unique<Client>(o);
    c->process.SetAppPath(dir.string());
    c->process.SetInstanceLockPath((dir / "lock").string());
    static_cast<FakeWindowDirectory*>(c->windows.get())->Add(u"Dravik山庄");
    c->process.SetCommandLine("ann$pw$127.0.0.1$4000$room$3$$$$$0$$$0$0$");
    c->forms.MainForm();
  }
  ~StartedTable() {
    c.reset();
    std::filesystem::remove_all(dir);
  }
};

TEST(TitleBarTest, FramePaintedOncePerAxisThatFitsTheScreen) {
  struct Case {
    const char* label;
    ScreenInfo screen;
    std::vector<Paint> paints;  // every call, in order
    float closeLeft;            // ImgClose(0).Left; design place 0 when not painted
  } cases[] = {
      {"1280 x 1024: both axes, twice at the full size", {1280, 1024},
       [] {
         auto twice = Border(15600, 11940);
         auto again = Border(15600, 11940);
         twice.insert(twice.end(), again.begin(), again.end());
         return twice;
       }(),
       15290},
      {"1280 x 700: width only, at the screen's height", {1280, 700}, Border(15600, 10500), 15290},
      {"1024 x 800: height only, at the design width of that moment", {1024, 800}, Border(15600, 11940), 15290},
      {"800 x 600: not painted", {800, 600}, {}, 0},
  };
  for (const Case& k : cases) {
    StartedTable s(k.screen);
    MainForm& t = s.c->forms.MainForm();
    EXPECT_EQ(Painted(t), k.paints) << k.label;
    EXPECT_EQ(t.ImgClose(0).Left(), k.closeLeft) << k.label;
    if (k.paints.empty()) {
      EXPECT_EQ(t.ImgMin(0).Left(), 0) << k.label;
      EXPECT_EQ(t.LbMove.Width(), 0) << k.label;
      EXPECT_TRUE(t.ImgIcon.GetPicture().IsNothing()) << k.label;
    }
  }
}

TEST(TitleBarTest, TitleControlsTakeTheirPlaces) {
  SeatedTable s;
  MainForm& t = s.Table();
  ASSERT_EQ(t.Width(), 15600);
  PaintSkinFrame(s.c);
  EXPECT_EQ(Painted(t), Border(15600, 11940));
  // Covered and restored, the window keeps what was painted.
  t.SetWindowState(vbMinimized);
  t.SetWindowState(vbNormal);
  EXPECT_EQ(Painted(t), Border(15600, 11940));
  EXPECT_EQ(t.ImgClose(0).Left(), t.ScaleWidth() - 310);
  EXPECT_EQ(t.ImgClose(0).Top(), 25);
  EXPECT_EQ(t.ImgMin(0).Left(), t.ImgClose(0).Left() - 270);
  EXPECT_EQ(t.ImgMin(0).Top(), 25);
  EXPECT_EQ(t.LbMove.Left(), 290);
  EXPECT_EQ(t.LbMove.Top(), 0);
  EXPECT_EQ(t.LbMove.Width(), t.ImgMin(0).Left() - 290);
  EXPECT_EQ(t.LbMove.Height(), 290);
  EXPECT_EQ(t.lcaption.Left(), 300);
  EXPECT_EQ(t.lcaption.Top(), 25);
  EXPECT_EQ(t.lcaption.ForeColor(), 0xFFFFFFu);
  EXPECT_EQ(t.lcaption.Caption(), u"Quonvale");
  EXPECT_EQ(t.ImgClose(0).GetPicture(), t.ImgClose(1).GetPicture());
  EXPECT_EQ(t.ImgMin(0).GetPicture(), t.ImgMin(1).GetPicture());
  // Both in front of the other light controls, the minimise button last.
  EXPECT_EQ(t.ImgMin(0).ZPosition() + 1, t.ImgClose(0).ZPosition());
  EXPECT_LT(t.ImgClose(0).ZPosition(), t.lcaption.ZPosition());
  // The icon, stretched into the corner.
  EXPECT_EQ(t.ImgIcon.GetPicture(), t.Icon());
  EXPECT_TRUE(t.ImgIcon.Stretch());
  EXPECT_EQ((std::array{t.ImgIcon.Left(), t.ImgIcon.Top(), t.ImgIcon.Width(), t.ImgIcon.Height()}),
            (std::array{50.0f, 50.0f, 240.0f, 240.0f}));
}

TEST(TitleBarTest, WindowWithoutIconKeepsTheIconPlaceEmpty) {
  SeatedTable s;
  MainForm& t = s.Table();
  t.SetIcon(Picture{});
  PaintSkinFrame(s.c);
  EXPECT_TRUE(t.ImgIcon.GetPicture().IsNothing());
  EXPECT_EQ((std::array{t.ImgIcon.Left(), t.ImgIcon.Top(), t.ImgIcon.Width()}), (std::array{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(t.ImgClose(0).Left(), 15290);  // the rest as with an icon
}

TEST(TitleBarTest, ButtonPicturesFollowThePointer) {
  // Each step is a pointer event; after it, the pictures the two buttons
  // show (n normal, h hover, p pressed) and the idle flag.
  enum Where { OverClose, OverMin, DownClose, UpClose, DownMin, UpMin, OverStrip, OverSurface };
  struct Case {
    const char* label;
    std::vector<Where> steps;
    const char* close;
    const char* min;
    int16_t idle;
  } cases[] = {
      {"hover on close", {OverClose}, "h", "n", 0},
      {"hover on minimise", {OverMin}, "n", "h", 0},
      {"close straight onto minimise: close keeps its hover", {OverClose, OverMin}, "h", "n", 0},
      {"press and release close", {OverClose, DownClose, UpClose}, "h", "n", 0},
      {"pressed close", {OverClose, DownClose}, "p", "n", 0},
      {"pressed minimise", {OverMin, DownMin}, "n", "p", 0},
      {"released minimise", {OverMin, DownMin, UpMin}, "n", "h", 0},
      {"the strip resets both", {OverClose, OverMin, OverStrip}, "n", "n", -1},
      {"the surface resets both", {OverMin, DownMin, OverSurface}, "n", "n", -1},
      {"hover again after a reset", {OverClose, OverStrip, OverMin}, "n", "h", 0},
  };
  for (const Case& k : cases) {
    SeatedTable s;
    MainForm& t = s.Table();
    PaintSkinFrame(s.c);
    for (Where w : k.steps) {
      switch (w) {
        case OverClose: s.ui.MoveOver(t.ImgClose(0), 10, 10); break;
        case OverMin: s.ui.MoveOver(t.ImgMin(0), 10, 10); break;
        case DownClose: s.ui.MouseDown(t.ImgClose(0), vbLeftButton, 10, 10); break;
        case UpClose: s.ui.MouseUp(t.ImgClose(0), vbLeftButton, 10, 10); break;
        case DownMin: s.ui.MouseDown(t.ImgMin(0), vbLeftButton, 10, 10); break;
        case UpMin: s.ui.MouseUp(t.ImgMin(0), vbLeftButton, 10, 10); break;
        case OverStrip: s.ui.MoveOver(t.LbMove, 100, 100); break;
        case OverSurface: s.ui.desktop().FormMouseMove(t, 0, 0, 100, 11900); break;
      }
    }
    // The close button's hover picture is its normal one; the flag tells
    // the two apart.
    auto element = [](const char* p) { return *p == 'n' ? 1 : *p == 'h' ? 2 : 3; };
    EXPECT_EQ(t.ImgClose(0).GetPicture(), t.ImgClose(element(k.close)).GetPicture()) << k.label;
    EXPECT_EQ(t.ImgMin(0).GetPicture(), t.ImgMin(element(k.min)).GetPicture()) << k.label;
    EXPECT_EQ(s.c.core.bTitleButtonsIdle, k.idle) << k.label;
  }
}

TEST(TitleBarTest, CloseTogglesTheLeaveDialog) {
  SeatedTable s;
  MainForm& t = s.Table();
  PaintSkinFrame(s.c);
  auto* plugin = s.UsePlugin();
  s.c.game.g_bGameRunning = -1;
  ASSERT_TRUE(s.ui.Click(t.ImgClose(0)));
  frmExit& d = s.c.forms.frmExit();
  EXPECT_TRUE(d.Visible());
  EXPECT_TRUE(d.Topmost());
  EXPECT_EQ(d.Left(), t.Left() + (t.Width() - d.Width()) / 2);
  EXPECT_EQ(d.Top(), t.Top() + (t.Height() - d.Height()) / 2);
  EXPECT_EQ(d.GetPicture(), d.Pic2.GetPicture());  // a game runs
  ASSERT_TRUE(s.ui.Click(t.ImgClose(0)));
  EXPECT_FALSE(d.Visible());
  EXPECT_TRUE(s.c.forms.IsLoaded(u"frmExit"));
  EXPECT_EQ(plugin->calls, (std::vector<std::string>{"setbankstate 2", "setbankstate 2"}));
}

TEST(TitleBarTest, MinimiseHidesTheTableAndItsPopups) {
  SeatedTable s;
  MainForm& t = s.Table();
  PaintSkinFrame(s.c);
  s.c.forms.Talk().Show();
  s.c.forms.huifu().Show();
  s.c.forms.VosSet().Show();
  ASSERT_TRUE(s.ui.Click(t.ImgMin(0)));
  EXPECT_TRUE(s.TableMinimised());
  EXPECT_FALSE(s.c.forms.Talk().Visible());
  EXPECT_FALSE(s.c.forms.huifu().Visible());
  EXPECT_FALSE(s.c.forms.VosSet().Visible());
}

TEST(TitleBarTest, LeftPressOnTheStripMovesTheWindow) {
  struct Case {
    int16_t button;
    int moves;
    bool popupsHidden;
    int16_t pointer;
  } cases[] = {
      {vbLeftButton, 1, true, vbSizeAll},
      {vbRightButton, 0, false, vbDefault},
      {vbMiddleButton, 0, false, vbDefault},
  };
  for (const Case& k : cases) {
    SeatedTable s;
    MainForm& t = s.Table();
    PaintSkinFrame(s.c);
    s.c.forms.Talk().Show();
    s.c.forms.huifu().Show();
    ASSERT_TRUE(s.ui.MouseDown(t.LbMove, k.button, 200, 100));
    EXPECT_EQ(t.MovesStarted(), k.moves) << k.button;
    EXPECT_EQ(!s.c.forms.Talk().Visible(), k.popupsHidden) << k.button;
    EXPECT_EQ(!s.c.forms.huifu().Visible(), k.popupsHidden) << k.button;
    EXPECT_EQ(t.LbMove.MousePointer(), k.pointer) << k.button;
    s.ui.MoveOver(t.LbMove, 300, 100);
    EXPECT_EQ(t.LbMove.MousePointer(), vbArrow) << k.button;
  }
}

TEST(TitleBarTest, TheWindowManagersMinimiseIsTheTitleBarsButtonAndItsCloseUnloadsTheTable) {
  SeatedTable s;
  MainForm& t = s.Table();
  Talk& talk = s.c.forms.Talk();
  talk.Show();
  s.c.desktop.SystemCommand(t, static_cast<int32_t>(SC_MINIMIZE));
  EXPECT_EQ(t.WindowState(), vbMinimized);
  EXPECT_FALSE(talk.Visible());  // as the minimise button hides it
  s.c.desktop.SystemCommand(t, static_cast<int32_t>(SC_RESTORE));
  EXPECT_EQ(t.WindowState(), vbNormal);
  // Closed from outside, the table window unloads without asking (no leave
  // dialog) and its unload ends the program.
  talk.Show();
  try {
    s.c.desktop.SystemCommand(t, SC_CLOSE);
    ADD_FAILURE() << "the program goes on after the window manager's close";
  } catch (const ProcessEnded& end) {
    EXPECT_EQ(end.reason, "the table window was unloaded");
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_FALSE(s.c.forms.IsLoaded(u"frmExit"));
  EXPECT_FALSE(s.c.forms.IsLoaded(u"Talk"));  // the unload unloads the pop-ups
}

}  // namespace
}  // namespace qv
