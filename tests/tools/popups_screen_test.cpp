// The table's pop-ups on a screen with a window manager (openbox on Xvfb):
// at 1024 x 768 and 800 x 600 the undecorated table fills the screen, and
// the window manager stacks it as a full-screen window while it has the
// focus. The pop-ups belong to it and stay in front of it; a bubble whose
// time is up leaves nothing on the screen; the title bar drags the table as
// far as the pointer goes; the dialect chooser takes a double-click and its
// hint shows its face; the reading chooser's white options read on its face.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "chat/chat_forms.h"
#include "chat/chat.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "game/play.h"
#include "game/play_forms.h"
#include "platform/text/gbk.h"
#include "screen_run.h"
#include "table/layout/vos_set.h"

namespace qv::tools {
namespace {

const char kHeld[] =
    "ignore KEEP_ALIVE\n"
    "expect LOGIN b14=1 within=10000\n"
    "send LOGIN b15=1\n"
    "hold\n";

// The whole screen's pixels.
Shot Root(ScreenRun& run) {
  const ScreenInfo s = run.c->desktop.screen;
  return GrabWindow(run.x.display(), "root", s.widthPx, s.heightPx, run.tmp / "root.rgb");
}

// A point of the felt: the table's surface itself, under no control and
// outside the pop-up `clear`.
std::pair<float, float> FeltPoint(Client& c, const Window* clear) {
  MainForm& t = c.forms.MainForm();
  auto inClear = [&](float x, float y) {
    if (!clear) return false;
    const float sx = (t.Left() / 15) + x, sy = (t.Top() / 15) + y;
    return sx >= clear->Left() / 15 - 10 && sx < (clear->Left() + clear->Width()) / 15 + 10 &&
           sy >= clear->Top() / 15 - 10 && sy < (clear->Top() + clear->Height()) / 15 + 10;
  };
  for (float y = t.Pic1.AbsTopPx() + 150; y < t.Pic1.AbsTopPx() + t.Pic1.HeightPx(); y += 17)
    for (float x = t.Pic1.AbsLeftPx() + 150; x < t.Pic1.AbsLeftPx() + t.Pic1.WidthPx(); x += 17)
      if (c.desktop.HitTest(t, x * 15, y * 15) == &t.Pic1 && !inClear(x, y)) return {x, y};
  return {-1, -1};
}

// The share of `w`'s own pixels (those inside its region, when it has one)
// that the screen shows at their place, and how many of them differ from
// the table's pixels there (so that the match is not just the felt).
struct Seen {
  double share = 0;
  int unlikeTable = 0;
};
Seen SeenOnScreen(ScreenRun& run, const Window& w) {
  Seen out;
  auto own = run.display->ReadWindow(w.hWnd());
  auto table = run.display->ReadWindow(run.c->forms.MainForm().hWnd());
  Shot root = Root(run);
  if (!own || !table || root.width == 0) return out;
  const int left = static_cast<int>(std::lround(w.Left() / 15)), top = static_cast<int>(std::lround(w.Top() / 15));
  const int tleft = static_cast<int>(std::lround(run.c->forms.MainForm().Left() / 15));
  const int ttop = static_cast<int>(std::lround(run.c->forms.MainForm().Top() / 15));
  int all = 0, same = 0;
  for (int y = 0; y < own->height; y += 2)
    for (int x = 0; x < own->width; x += 2) {
      if (w.WindowRegion() && !w.WindowRegion()->Contains(x, y)) continue;
      const int sx = left + x, sy = top + y;
      if (root.At(sx, sy) == 0xFFFFFFFFu) continue;
      ++all;
      same += root.At(sx, sy) == own->At(x, y);
      out.unlikeTable += own->At(x, y) != table->At(sx - tleft, sy - ttop);
    }
  out.share = all ? static_cast<double>(same) / all : 0;
  return out;
}

// The table has the focus, as after a click on the felt during play.
void FocusTheTable(ScreenRun& run, const Window* clear = nullptr) {
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  auto [fx, fy] = FeltPoint(c, clear);
  ASSERT_GE(fx, 0);
  ASSERT_TRUE(run.ClickAt(t, fx, fy));
  ASSERT_TRUE(run.RunUntil([&] {
    return std::strtoull(XOutput(run.x.display(), "xdotool getwindowfocus").c_str(), nullptr, 10) == run.Xid(t);
  }));
  run.Settle(300);
}

TEST(PopUpsOnScreenTest, ABubbleDuringPlayShowsOverTheFeltAndLeavesNothingWhenItsTimeIsUp) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    SCOPED_TRACE(screen);
    ScreenRun run(screen, kHeld, true);
    ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
    Client& c = *run.c;
    MainForm& t = c.forms.MainForm();
    ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
    run.Settle();
    FocusTheTable(run);

    // bob's phrase arrives: his bubble, as a phrase frame shows it.
    PrepareSpeakBox(c, 1);
    auto* bubble = dynamic_cast<frmSpeakBox*>(c.desktop.FindByTag(u"1speak"));
    ASSERT_TRUE(bubble);
    bubble->Show();
    bubble->showMe(1, u"快点吧，我等到花儿也谢了", 210, 8, 4, 2000);
    ASSERT_TRUE(run.RunUntil([&] { return bubble->Alpha() >= 200; }));
    run.Settle(500);
    ASSERT_NE(run.Xid(*bubble), 0u);
    Seen seen = SeenOnScreen(run, *bubble);
    EXPECT_GT(seen.share, 0.95) << "the bubble is hidden behind the table";
    EXPECT_GT(seen.unlikeTable, 100);
    // It belongs to the table.
    char tableId[32];
    std::snprintf(tableId, sizeof tableId, "0x%llx", static_cast<unsigned long long>(run.Xid(t)));
    std::string owner = XOutput(run.x.display(), "xprop -id " + run.XidText(*bubble) + " WM_TRANSIENT_FOR");
    EXPECT_NE(owner.find(std::string("window id # ") + tableId), std::string::npos) << owner;
    const std::string dir = std::string(QV_BUILD_DIR) + "/screenshots";
    ::mkdir(dir.c_str(), 0755);
    const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
    EXPECT_TRUE(XTool(run.x.display(), "import -window root " + dir + "/" + size + "-bubble-over-table.png"));

    // Its time is up: faded out and parked off the table, nothing of it
    // stays on the screen, which shows the table alone.
    ASSERT_TRUE(run.RunUntil([&] { return bubble->Left() < 0; }));
    run.Settle(600);
    EXPECT_TRUE(bubble->IsLoaded());
    uint64_t xid = run.Xid(*bubble);
    if (xid != 0) {
      EXPECT_TRUE(XTool(run.x.display(), "xwininfo -id " + std::to_string(xid) + " | grep -q IsUnMapped"));
    }
    Shot root = Root(run);
    auto table = run.display->ReadWindow(t.hWnd());
    ASSERT_TRUE(table);
    ASSERT_GT(root.width, 0);
    int unlike = 0;
    for (int y = 0; y < root.height; ++y)
      for (int x = 0; x < root.width; ++x) unlike += root.At(x, y) != table->At(x, y);
    EXPECT_EQ(unlike, 0) << "pixels on the screen that are not the table's";

    // The next phrase shows the same bubble again.
    bubble->showMe(1, u"再见", 210, 8, 4, 2000);
    ASSERT_TRUE(run.RunUntil([&] { return bubble->Alpha() >= 200; }));
    run.Settle(500);
    EXPECT_GT(SeenOnScreen(run, *bubble).share, 0.95);
  }
}

// The window manager stacks the focused full-screen table above every
// window that does not belong to it; the sheet stays in front. A press on
// the felt is the table's own and closes the sheet, as it closes the other
// pop-ups.
TEST(PopUpsOnScreenTest, AScoreSheetOpenedFromTheTableStaysInFrontOfTheFocusedTableAndAClickOnTheFeltClosesIt) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    SCOPED_TRACE(screen);
    ScreenRun run(screen, kHeld, true);
    ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
    Client& c = *run.c;
    MainForm& t = c.forms.MainForm();
    ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
    run.Settle();
    Score& score = c.forms.Score();
    score.Show();
    ASSERT_TRUE(run.RunUntil([&] { return run.Xid(score) != 0; }));
    run.Settle(500);
    EXPECT_GT(SeenOnScreen(run, score).share, 0.95) << "before the table has the focus";
    ASSERT_TRUE(XTool(run.x.display(), "xdotool windowactivate " + run.XidText(t)));
    ASSERT_TRUE(run.RunUntil([&] {
      return std::strtoull(XOutput(run.x.display(), "xdotool getwindowfocus").c_str(), nullptr, 10) == run.Xid(t);
    }));
    run.Settle(500);
    ASSERT_TRUE(score.Visible());
    Seen seen = SeenOnScreen(run, score);
    EXPECT_GT(seen.share, 0.95) << "the sheet went behind the table";
    EXPECT_GT(seen.unlikeTable, 100);
    FocusTheTable(run, &score);
    EXPECT_FALSE(score.Visible()) << "a press on the felt closes the sheet";
  }
}

TEST(PopUpsOnScreenTest, TheTitleBarDragsTheTableAsFarAsThePointerGoes) {
  ScreenRun run("1280x1024x24", kHeld, true);
  ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.Settle(500);
  const float left0 = t.Left(), top0 = t.Top();
  const int mx = static_cast<int>(std::lround(t.LbMove.AbsLeftPx() + 30));
  const int my = static_cast<int>(std::lround(t.LbMove.AbsTopPx() + 5));
  ASSERT_EQ(c.desktop.HitTest(t, static_cast<float>(mx) * 15, static_cast<float>(my) * 15), &t.LbMove);
  // Pressed, then moved in nine steps of ten pixels while the client runs,
  // as a hand moves a mouse.
  ASSERT_TRUE(XTool(run.x.display(), "xdotool mousemove --window " + run.XidText(t) + " " + std::to_string(mx) + " " +
                                         std::to_string(my) + " mousedown 1"));
  run.Settle(200);
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(XTool(run.x.display(), "xdotool mousemove_relative -- 10 5"));
    run.Settle(60);
  }
  ASSERT_TRUE(XTool(run.x.display(), "xdotool mouseup 1"));
  run.Settle(500);
  EXPECT_FLOAT_EQ(t.Left(), left0 + 90 * 15);
  EXPECT_FLOAT_EQ(t.Top(), top0 + 45 * 15);
  // And the window on the screen stands there.
  std::string info = XOutput(run.x.display(), "xwininfo -id " + run.XidText(t));
  EXPECT_NE(info.find("Absolute upper-left X:  " + std::to_string(std::lround((left0 + 90 * 15) / 15))),
            std::string::npos)
      << info;
}

// An X tool's command run while the client's loop goes on, as a person's
// hand works a running program: the loop runs until `done` holds (at most
// `seconds`), then the tool is waited for. True when `done` held.
bool WhileTheToolRuns(ScreenRun& run, const std::string& command, const std::function<bool()>& done,
                      int seconds = 10) {
  const std::string line = "DISPLAY=" + run.x.display() + " " + command + " >/dev/null 2>&1";
  const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  const bool held = run.RunUntil(done, seconds);
  ::waitpid(pid, nullptr, 0);
  return held;
}

// The dialect chooser as a player uses it under the window manager: the
// pointer over a row brings the hint beside it, which shows its picture on
// the screen (where it lies over the chooser too), and a double-click on a
// row announces that dialect to the table and closes the chooser. The
// window manager gives the chooser the focus with the first press, and the
// chooser's click hands it to the hint again: no press may be lost to
// those focus changes.
TEST(PopUpsOnScreenTest, TheDialectChooserTakesADoubleClickAndItsHintShowsItsFace) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    SCOPED_TRACE(screen);
    ScreenRun run(screen, kHeld, true, [](const std::string& app) {
      std::ofstream(app + "/dialect.ini", std::ios::binary)
          << TextToGbk(u"[dialect1]\r\nnum=3\r\n1=普通话\r\n2=四川话\r\n3=广东话\r\n[dialect2]\r\nnum=3\r\n"
                       u"1=10\r\n2=21\r\n3=1234\r\n[default]\r\nnum=1\r\n");
    });
    ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
    Client& c = *run.c;
    ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
    run.Settle();
    c.forms.VosSet().Command2(SETTINGS_ROW_DIALECT).RaiseClick();
    FrmDialect& chooser = c.forms.FrmDialect();
    frmTiShi& hint = c.forms.frmTiShi();
    ASSERT_TRUE(run.RunUntil([&] { return chooser.Visible() && run.Xid(chooser) != 0; }));
    run.Settle(500);
    ASSERT_EQ(c.chat.g_iDialectCount, 3);
    const Decoded face = DecodeFirstFrame(c.desktop.resources.DesignData(u"dialect hint"));
    ASSERT_EQ(face.width, 115);
    ASSERT_EQ(face.height, 26);
    auto pointAt = [&](const Label& row) {
      return "xdotool mousemove --window " + run.XidText(chooser) + " " + std::to_string(std::lround(row.AbsLeftPx() + row.WidthPx() / 2)) +
             " " + std::to_string(std::lround(row.AbsTopPx() + row.HeightPx() / 2));
    };

    // The hint beside each row in turn, read back from the screen; the
    // second row clicked once, which marks it and leaves the hint in front.
    for (int16_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      ASSERT_TRUE(XTool(run.x.display(), pointAt(chooser.Lbl_dialect(i)) + (i == 1 ? " click 1" : "")));
      ASSERT_TRUE(run.RunUntil([&] { return c.sound.g_iDialectHover == i && hint.Visible() && run.Xid(hint) != 0; }));
      if (i == 1) {
        ASSERT_TRUE(run.RunUntil([&] { return chooser.Lbl_dialect(1).ForeColor() == 255; }));
      }
      run.Settle(500);
      if (i == 1) run.SavePng(hint, std::string(screen).substr(0, std::string(screen).rfind('x')) + "-dialect-hint");
      const ScreenInfo s = c.desktop.screen;
      Shot root = GrabWindow(run.x.display(), "root", s.widthPx, s.heightPx, run.tmp / "root.rgb");
      ASSERT_GT(root.width, 0);
      const int left = static_cast<int>(std::lround(hint.Left() / 15)), top = static_cast<int>(std::lround(hint.Top() / 15));
      int all = 0, same = 0, overChooser = 0;
      for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
          if (face.At(x, y) == 0xFFFFFFFFu || root.At(left + x, top + y) == 0xFFFFFFFFu) continue;
          ++all;
          const bool alike = root.At(left + x, top + y) == face.At(x, y);
          same += alike;
          overChooser += alike && (left + x) * 15 < chooser.Left() + chooser.Width();
        }
      EXPECT_GT(all, face.width * face.height * 9 / 10);
      EXPECT_GT(same, all * 97 / 100) << "the hint does not show its picture";
      EXPECT_GT(overChooser, 100) << "where the hint lies over the chooser";
    }

    // A double-click on the third row, made while the client runs.
    const Label& row = chooser.Lbl_dialect(2);
    const size_t chats = run.Count(MSG_CHAT);
    ASSERT_TRUE(WhileTheToolRuns(run, pointAt(row) + " sleep 0.3 click --repeat 2 --delay 80 1",
                                 [&] { return run.Count(MSG_CHAT) > chats; }))
        << "no dialect was announced; the row is " << (row.ForeColor() == 255 ? "marked" : "not marked");
    const Frame& notice = run.server->Received().back();
    EXPECT_EQ(notice[16], 2);
    EXPECT_EQ(FrameU32BE(notice, 17), 1234u);
    EXPECT_EQ(FrameU32BE(notice, 236), 2305u);
    run.Settle(300);
    EXPECT_FALSE(chooser.Visible());
    EXPECT_FALSE(hint.Visible());
    EXPECT_EQ(run.Count(MSG_CHAT), chats + 1) << "one double-click, one notice";
  }
}

// WCAG's relative luminance of an sRGB colour and the contrast of two.
double Luminance(uint32_t rgb) {
  auto channel = [&](int shift) {
    const double v = ((rgb >> shift) & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
}
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The reading chooser with nine readings, both its pages at both screen
// sizes: each option's white words, read back from the screen, stand out
// from the chooser's face under them (the window's pixels with the options
// hidden) at 4.5:1 or more, the ninth option over the title band included;
// the heading stays white on its band.
TEST(PopUpsOnScreenTest, TheReadingChoosersWhiteOptionsReadOnItsFace) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
    SCOPED_TRACE(size);
    ScreenRun run(screen, kHeld, true);
    ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
    Client& c = *run.c;
    ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
    run.Settle();
    // Nine straights of three, 456 to QKA.
    c.game.g_iCandidateCount = 9;
    for (int r = 0; r < 9; ++r) {
      c.game.g_aCandidates[static_cast<size_t>(r)][0] = HAND_STRAIGHT;
      for (int j = 0; j < 3; ++j) c.game.g_aCandidates[static_cast<size_t>(r)][5 + j] = static_cast<int16_t>(4 + r + j);
    }
    OpenReadingChooser(c);
    frmSelect& chooser = c.forms.frmSelect();
    ASSERT_TRUE(run.RunUntil([&] { return chooser.Visible() && run.Xid(chooser) != 0; }));
    run.Settle(500);
    for (int page = 0; page < 2; ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      if (page == 1) {
        chooser.imgnext.RaiseClick();
        run.Settle(500);
      }
      std::vector<Label*> shown;
      for (int i = 0; i < 9; ++i)
        if (chooser.lbSelect(i).Visible()) shown.push_back(&chooser.lbSelect(i));
      ASSERT_EQ(shown.size(), page == 0 ? 4u : 5u);
      const std::string dir = std::string(QV_BUILD_DIR) + "/screenshots";
      ::mkdir(dir.c_str(), 0755);
      EXPECT_TRUE(XTool(run.x.display(),
                        "import -window root " + dir + "/" + size + "-reading-chooser-page" + std::to_string(page + 1) + ".png"));
      Shot with = run.Screenshot(chooser);
      for (Label* option : shown) option->SetVisible(false);
      run.Settle(400);
      Shot face = run.Screenshot(chooser);
      for (Label* option : shown) option->SetVisible(true);
      run.Settle(400);
      ASSERT_GT(with.width, 0);
      ASSERT_EQ(face.width, with.width);
      double least = 100;
      if (page == 0) {
        // The heading: white words on the title band's colour.
        const int y0 = 4, y1 = 20, x0 = with.width * 3 / 10, x1 = with.width * 7 / 10;
        std::map<uint32_t, int> seen;
        int white = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) ++seen[face.At(x, y)], white += face.At(x, y) == 0xFFFFFFu;
        const auto band = std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_GT(white, 40) << "the heading shows no white words";
        EXPECT_GE(Contrast(0xFFFFFFu, band->first), 4.5) << "the heading's band";
      }
      for (Label* option : shown) {
        const std::string label = TextToUtf8(option->DisplayName()) + " " + TextToUtf8(option->Caption());
        ASSERT_EQ(ResolveColour(option->ForeColor()), 0xFFFFFFu) << label;
        const int x0 = static_cast<int>(std::lround(option->AbsLeftPx())), y0 = static_cast<int>(std::lround(option->AbsTopPx()));
        const int w = static_cast<int>(std::lround(option->WidthPx())), h = static_cast<int>(std::lround(option->HeightPx()));
        // The words' pixels: what the option changes on the face. Their
        // strokes are white (but for the smoothing of their edges), and
        // white stands against the face under every pixel of the words.
        int white = 0;
        double worst = 100;
        for (int y = y0; y < y0 + h; ++y)
          for (int x = x0; x < x0 + w; ++x) {
            if (with.At(x, y) == face.At(x, y) || face.At(x, y) == 0xFFFFFFFFu) continue;
            white += NearColour(with.At(x, y), 0xFFFFFFu);
            worst = std::min(worst, Contrast(0xFFFFFFu, face.At(x, y)));
          }
        EXPECT_GT(white, 15) << label << ": no white words";
        EXPECT_GE(worst, 4.5) << label << ": the white words on the face under them";
        least = std::min(least, worst);
      }
      ::testing::Test::RecordProperty("least-contrast-" + size + "-page" + std::to_string(page + 1), std::to_string(least));
    }
  }
}

}  // namespace
}  // namespace qv::tools
