// The table on a real screen: an X server of its own (Xvfb), the client with
// the SDL display against the stand-in game server playing a hand, the
// table's pixels read back from the X server, and real input from xdotool.
#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "controls/anigif/gif_first_frame.h"
#include "controls/anigif/gif_picture.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "game/clear_table.h"
#include "game/seats.h"
#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/frame.h"
#include "core/session_messages.h"
#include "platform/loop/timer.h"
#include "platform/ui/message_box.h"
#include "lobby_process.h"
#include "screen_run.h"
#include "x_screen.h"
#include "platform/display/display_backend.h"
#include "platform/loop/timer.h"
#include "platform/display/display_resample.h"
#include "platform/text/gbk.h"
#include "game/panel_forms.h"
#include "support/ui_driver.h"
#include "support/served_client.h"
#include "table/layout/vos_set.h"
#include "video/frm_video.h"
#include "video/video.h"
#include "support/table_scripts.h"

// The leak check's suppressions (the input method's bus library among them)
// are built into every program: platform/media/lsan_suppressions.cpp.

namespace qv {
// From game/history.h, whose hand-count bound has the name of the chat
// history's in chat/chat.h.
void SaveRoundSheet(Client& c, int16_t n);
}  // namespace qv

namespace qv::tools {
namespace {

TEST(DisplayHandTest, TheTableOnTheScreenShowsTheModelAndTakesRealMouseAndKeys) {
  ScreenRun run("1280x1024x24", ReadTableScript("own_plays.txt"));
  ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  EXPECT_EQ(c.desktop.screen.widthPx, 1280);
  EXPECT_EQ(c.desktop.screen.heightPx, 1024);
  EXPECT_FLOAT_EQ(c.layout.g_dScaleX, 1.0f);

  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.BeginHand();
  ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
  run.Settle();
  ASSERT_NE(run.Xid(t), 0u);

  // The table's pixels, read back from the X server.
  Shot shot = run.Screenshot(t);
  ASSERT_GT(shot.width, 0) << "import could not read the table window";
  std::string png = std::string(QV_BUILD_DIR) + "/screenshots";
  ::mkdir(png.c_str(), 0755);
  EXPECT_TRUE(XTool(run.x.display(), "import -window " + run.XidText(t) + " " + png + "/table-mid-hand.png"));

  // A card of the own hand (its uncovered left edge), the play button and
  // a hidden card's place show their pictures, as the model says.
  const SeatRecord& own = c.game.custom[0];
  ASSERT_GT(own.cardCount, 0);
  auto expectPicture = [&](const Image& im, int32_t dx, int32_t dy, const char* what) {
    int32_t x = static_cast<int32_t>(std::lround(im.AbsLeftPx())) + dx;
    int32_t y = static_cast<int32_t>(std::lround(im.AbsTopPx())) + dy;
    uint32_t want = PictureColourAt(c, im, x, y);
    ASSERT_NE(want, 0xFFFFFFFFu) << what;
    EXPECT_EQ(shot.At(x, y), want) << what << " at " << x << "," << y;
  };
  const Image& card = t.cardImage0(own.cards[0].slot);
  ASSERT_TRUE(card.Visible());
  expectPicture(card, 4, static_cast<int32_t>(card.HeightPx() / 2), "own card");
  expectPicture(card, 6, static_cast<int32_t>(card.HeightPx() / 3), "own card");
  ASSERT_TRUE(t.Operation(0).Visible());
  expectPicture(t.Operation(0), static_cast<int32_t>(t.Operation(0).WidthPx() / 2),
                static_cast<int32_t>(t.Operation(0).HeightPx() / 2), "play button");

  // A label with text shows its text colour inside its rectangle.
  const Label* label = nullptr;
  for (Control* ctl : t.Controls())
    if (auto* l = dynamic_cast<Label*>(ctl); l && l->Visible() && l->container().Shown() && !l->Caption().empty() &&
                                             l->AbsLeftPx() >= 0 && l->AbsLeftPx() + l->WidthPx() <= shot.width &&
                                             l->HeightPx() >= 10 && l->WidthPx() >= 20) {
      label = l;
      break;
    }
  ASSERT_TRUE(label);
  uint32_t ink = ResolveColour(label->ForeColor());
  int inked = 0;
  for (int y = static_cast<int>(label->AbsTopPx()); y < static_cast<int>(label->AbsTopPx() + label->HeightPx()); ++y)
    for (int x = static_cast<int>(label->AbsLeftPx()); x < static_cast<int>(label->AbsLeftPx() + label->WidthPx());
         ++x)
      inked += NearColour(shot.At(x, y), ink);
  EXPECT_GT(inked, 0) << TextToUtf8(label->DisplayName());

  // The title bar shows its caption, sized to its text, in white.
  ASSERT_GT(t.lcaption.WidthPx(), 20);
  int white = 0;
  for (int y = static_cast<int>(t.lcaption.AbsTopPx()); y < static_cast<int>(t.lcaption.AbsTopPx() + t.lcaption.HeightPx()); ++y)
    for (int x = static_cast<int>(t.lcaption.AbsLeftPx()); x < static_cast<int>(t.lcaption.AbsLeftPx() + t.lcaption.WidthPx());
         ++x)
      white += NearColour(shot.At(x, y), 0xFFFFFF);
  EXPECT_GT(white, 30) << "the title bar shows no caption";

  // A card hidden: its place shows what lies behind it.
  Image& hidden = t.cardImage0(own.cards[0].slot);
  int32_t hx = static_cast<int32_t>(std::lround(hidden.AbsLeftPx())) + 4;
  int32_t hy = static_cast<int32_t>(std::lround(hidden.AbsTopPx() + hidden.HeightPx() / 2));
  uint32_t cardPixel = shot.At(hx, hy);
  hidden.SetVisible(false);
  run.Settle();
  Shot without = run.Screenshot(t);
  auto ownPixels = run.display->ReadWindow(t.hWnd());
  ASSERT_TRUE(ownPixels);
  EXPECT_EQ(without.At(hx, hy), ownPixels->At(hx, hy));
  EXPECT_NE(without.At(hx, hy), cardPixel);
  hidden.SetVisible(true);

  // Real mouse: a left click on a card reaches it through the hit-test.
  int clicked = -1;
  auto previous = t.cardImage0.on.MouseDown;
  t.cardImage0.on.MouseDown = [&](int16_t i, int16_t b, int16_t s, float mx, float my) {
    clicked = i;
    if (previous) previous(i, b, s, mx, my);
  };
  Image& last = t.cardImage0(own.cards[own.cardCount - 1].slot);
  ASSERT_TRUE(run.ClickAt(t, last.AbsLeftPx() + last.WidthPx() / 2, last.AbsTopPx() + last.HeightPx() / 2));
  ASSERT_TRUE(run.RunUntil([&] { return clicked >= 0; })) << "the click did not reach the card";
  EXPECT_EQ(clicked, last.Index());
  t.cardImage0.on.MouseDown = previous;

  // The play button pressed with the mouse sends the raised cards (message 7).
  run.RaiseCards({0x0B000401, 0x0C000502, 0x0D000704, 0x0E000808, 0x32010904});
  run.Settle();
  size_t before = run.server->Received().size();
  Image& play = t.Operation(0);
  ASSERT_TRUE(run.ClickAt(t, play.AbsLeftPx() + play.WidthPx() / 2, play.AbsTopPx() + play.HeightPx() / 2));
  ASSERT_TRUE(run.RunUntil([&] { return run.server->Received().size() > before; })) << run.log.str();
  EXPECT_EQ(run.server->Received().back()[3], MSG_PLAY_CARDS);
  EXPECT_EQ(c.game.custom[0].cardCount, 12);

  // The title bar: pressed and dragged, the window follows the mouse.
  float left0 = t.Left(), top0 = t.Top();
  int mx = static_cast<int>(std::lround(t.LbMove.AbsLeftPx() + 30));
  int my = static_cast<int>(std::lround(t.LbMove.AbsTopPx() + 5));
  ASSERT_EQ(c.desktop.HitTest(t, static_cast<float>(mx) * 15, static_cast<float>(my) * 15), &t.LbMove);
  ASSERT_TRUE(XTool(run.x.display(), "xdotool mousemove --window " + run.XidText(t) + " " + std::to_string(mx) + " " +
                                         std::to_string(my) + " mousedown 1 mousemove_relative 40 30 mouseup 1"));
  ASSERT_TRUE(run.RunUntil([&] { return t.Left() != left0; }));
  run.Settle();
  EXPECT_FLOAT_EQ(t.Left(), left0 + 40 * 15);
  EXPECT_FLOAT_EQ(t.Top(), top0 + 30 * 15);

  // Text typed on the keyboard reaches the chat input.
  ASSERT_TRUE(t.Chat.Visible());
  ASSERT_TRUE(run.ClickAt(t, t.Chat.AbsLeftPx() + 5, t.Chat.AbsTopPx() + t.Chat.HeightPx() / 2));
  ASSERT_TRUE(run.RunUntil([&] { return t.ActiveControl() == &t.Chat; }));
  ASSERT_TRUE(XTool(run.x.display(), "xdotool type --window " + run.XidText(t) + " hello"));
  ASSERT_TRUE(run.RunUntil([&] { return t.Chat.Text().find(u"hello") != std::u16string::npos; }))
      << TextToUtf8(t.Chat.Text());

  // Esc on the table (a click on its empty surface gives it the focus)
  // opens the leave dialog as a window of its own on the screen.
  float ex = -1, ey = -1;
  for (float y = t.Pic1.AbsTopPx() + 40; y < t.Pic1.AbsTopPx() + t.Pic1.HeightPx() && ex < 0; y += 23)
    for (float x = t.Pic1.AbsLeftPx() + 40; x < t.Pic1.AbsLeftPx() + t.Pic1.WidthPx() && ex < 0; x += 23)
      if (c.desktop.HitTest(t, x * 15, y * 15) == &t.Pic1) ex = x, ey = y;
  ASSERT_GE(ex, 0);
  ASSERT_TRUE(run.ClickAt(t, ex, ey));
  ASSERT_TRUE(run.RunUntil([&] { return t.ActiveControl() == &t.Pic1; }));
  ASSERT_TRUE(XTool(run.x.display(), "xdotool key --window " + run.XidText(t) + " Escape"));
  ASSERT_TRUE(run.RunUntil([&] { return c.forms.IsLoaded(u"frmExit") && c.forms.frmExit().Visible(); }));
  run.Settle();
  uint64_t dialog = run.Xid(c.forms.frmExit());
  ASSERT_NE(dialog, 0u);
  EXPECT_TRUE(XTool(run.x.display(), "xwininfo -id " + std::to_string(dialog) + " | grep -q IsViewable"));
}

// A hand from the seated table to the closed table, at both screen sizes:
// the main stages as a player sees them, written as PNG screenshots of the
// whole screen to screenshots/<size>-<stage>.png in the build tree, each
// checked to show the table's felt and its pictures rather than bare boxes.
constexpr char kStagesScript[] = R"(
ignore KEEP_ALIVE
expect LOGIN b14=1 within=10000
send LOGIN b11=30 b15=1
send PLAYER_INFO seat=1 text16="alice" text48="m1" u32le96=5000 text112="新手" text168="alice" b226=1
send PLAYER_INFO seat=1 text16="bob" text48="m2" u32le96=25000 text112="新手" text168="bob" b208=1 b226=2
send PLAYER_INFO seat=1 text16="carol" text48="w3" u32le96=70000 text112="新手" text168="carol" b226=4
send READY b15=1 text16="carol"
send PLAYER_REMOVED b11=1 text16="nobody"
expect PLAYER_STATE exact seat=1 b15=1 within=30000
send READY b15=1 text16="alice"
send DEAL hex8=3c010901 b15=17
  hex16=01030001020300020104000301050004
  hex32=01060005010700060108000701090108
  hex48=02090109010a000a010b000b010c000c
  hex64=010d000d010e000e010f000f020f0010
  hex80=040f0011
  hex88=0403001208030013 text117="服务费" hex268=ff010000
send BID b12=1 b15=1
expect BID_ANSWER seat=1 within=30000
send BID b12=1 b15=2
send BID seat=2 b11=1 b12=1 hex116=010204111311
send PLAY seat=2 b11=2 b15=1 b255=2
send PLAY seat=2 b11=4 b17=1 b18=1 hex20=010a0020
send PLAY seat=4 b11=1 b17=1 b18=1 hex20=04090133 b255=20
expect PLAY_CARDS seat=1 within=30000
send SETTLEMENT hex8=00000064 b15=1 b176=2 b177=4
  hex16=01040028020400290404002a0804002b0105002c
  hex36=0205002d0405002e0805002f0106003002060031
  hex56=0406003208060033010700340207003504070036
  hex76=080700370108003802080039
  hex96=010a0046020a0047040a0048080a0049010b004a
  hex116=020b004b040b004c080b004d010c004e020c004f
  hex136=040c0050080c0051010d0052020d0053040d0054
  hex156=080d0055010e0056
  b184=1 b185=2 b186=4 b188=0 b189=1 b190=0 b216=0 b217=1 b218=0
  u32le192=100 u32le200=200 u32le208=100 u32le220=100 u32le228=200 u32le236=100
  b244=1 b245=1 b246=1 b251=5
expect PLAYER_STATE exact seat=1 b15=1 within=60000
send TABLE_CLOSED text16="牌桌已关闭"
hold
)";

TEST(DisplayHandTest, ScreenshotsOfTheMainStagesAtBothScreenSizes) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
    ScreenRun run(screen, kStagesScript);
    ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
    Client& c = *run.c;
    MainForm& t = c.forms.MainForm();
    const std::string dir = std::string(QV_BUILD_DIR) + "/screenshots";
    ::mkdir(dir.c_str(), 0755);
    // Writes the whole screen and checks the table: its felt shows (no
    // stretch of one flat box colour) and the pictures drawn are many.
    auto shoot = [&](const std::string& stage) {
      run.Settle(400);
      EXPECT_TRUE(XTool(run.x.display(), "import -window root " + dir + "/" + size + "-" + stage + ".png")) << stage;
      auto px = run.display->ReadWindow(t.hWnd());
      ASSERT_TRUE(px) << stage;
      std::set<uint32_t> colours(px->px.begin(), px->px.end());
      EXPECT_GT(colours.size(), 200u) << size << " " << stage << ": the table is drawn in few colours";
    };
    // An animated picture over the table: where it is transparent the felt
    // shows, never a black square, and where it is opaque its face shows.
    auto faceShows = [&](ucAniGIF* gif) {
      SCOPED_TRACE(TextToUtf8(gif->DisplayName()));
      ASSERT_TRUE(gif->Visible());
      // As the table left it: no repaint asked for here.
      run.display->Present();
      auto with = run.display->ReadWindow(t.hWnd());
      std::optional<Picture> frame = AnimatedFrame(*gif);
      ASSERT_TRUE(with && frame && frame->HasPixels());
      gif->SetVisible(false);
      run.display->Present();
      auto felt = run.display->ReadWindow(t.hWnd());
      gif->SetVisible(true);
      ASSERT_TRUE(felt);
      const int x0 = static_cast<int>(std::lround(gif->AbsLeftPx())), y0 = static_cast<int>(std::lround(gif->AbsTopPx()));
      int clear = 0, unlike = 0, black = 0;
      for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
          if (frame->Pixel(x, y) != Picture::kSeeThrough) continue;
          ++clear;
          unlike += with->At(x0 + x, y0 + y) != felt->At(x0 + x, y0 + y);
          black += with->At(x0 + x, y0 + y) == 0 && felt->At(x0 + x, y0 + y) != 0;
        }
      EXPECT_GT(clear, 20) << "no transparent pixels";
      EXPECT_EQ(unlike, 0);
      EXPECT_EQ(black, 0);
      // Where the picture is opaque the screen shows its colour (the
      // countdown's digits lie over a part of the clock).
      int opaque = 0, kept = 0;
      for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
          Colour p = frame->Pixel(x, y);
          if (p == Picture::kSeeThrough) continue;
          ++opaque;
          kept += with->At(x0 + x, y0 + y) == ResolveColour(p);
        }
      // The face covers most of the picture: a picture painted only while
      // blank is see-through all over and leaves just the felt.
      EXPECT_GT(opaque, frame->width * frame->height / 3) << "the face is missing";
      EXPECT_GT(kept, opaque / 2);
    };
    ASSERT_TRUE(run.RunUntil([&] { return !c.game.custom[2].name.empty(); })) << run.log.str();
    shoot("seated");
    // The countdown to the next hand has begun before any bid: its digits
    // stand on the clock's face, not alone over the right seat's ready mark.
    ASSERT_TRUE(run.RunUntil([&] { return t.Number.Visible(); })) << run.log.str();
    faceShows(&t.Time_Img);
    t.AnNiu(2).RaiseClick();  // ready
    // The deal runs inside its message's handler, pumping the loop: a timer
    // takes the screen while the flying card is on its way.
    bool dealShot = false;
    Timer inFlight(c.loop, 60);
    inFlight.onTimer = [&] {
      if (dealShot || !t.imgCardMove.Visible() || t.imgCardMove.Top() < 350 * c.layout.g_dScaleY) return;
      dealShot = true;
      run.display->Present();
      EXPECT_TRUE(XTool(run.x.display(), "import -window root " + dir + "/" + size + "-deal.png"));
    };
    ASSERT_TRUE(run.RunUntil([&] { return t.btnJiaofen(0).Visible(); })) << run.log.str();
    EXPECT_TRUE(dealShot);
    inFlight.SetEnabled(false);
    shoot("bid-offer");
    t.btnJiaofen(3).RaiseClick();  // no call
    ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
    shoot("own-turn-wild-card-played");
    // The clock and the landlord marker.
    for (ucAniGIF* gif : {&t.Time_Img, &t.UcDiZhu}) faceShows(gif);
    t.Operation(2).RaiseClick();  // pass
    ASSERT_TRUE(run.RunUntil([&] { return c.forms.IsLoaded(u"Score") && c.forms.Score().Visible(); })) << run.log.str();
    shoot("settlement");
    t.AnNiu(8).RaiseClick();  // leave: the dialog opens
    ASSERT_TRUE(c.forms.IsLoaded(u"frmExit") && c.forms.frmExit().Visible());
    shoot("leave-dialog");
    t.AnNiu(8).RaiseClick();  // and closes
    t.AnNiu(3).RaiseClick();  // settings
    ASSERT_TRUE(c.forms.VosSet().Visible());
    shoot("settings");
    c.forms.VosSet().Command2(SETTINGS_ROW_TABLE_COLOUR).RaiseClick();
    EXPECT_EQ(c.layout.g_bAltTableColour, -1);
    t.AnNiu(3).RaiseClick();
    shoot("blue-table");
    t.AnNiu(2).RaiseClick();  // ready for the next hand: the server closes the table
    ASSERT_TRUE(run.RunUntil([&] { return c.forms.IsLoaded(u"frmOtherExit") && c.forms.frmOtherExit().Visible(); }))
        << run.log.str();
    shoot("table-closed");
  }
}

TEST(DisplayHandTest, AnEightHundredBySixHundredScreenGivesTheSmallTable) {
  ScreenRun run("800x600x24", ReadTableScript("login.txt"));
  ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
  Client& c = *run.c;
  EXPECT_EQ(c.desktop.screen.widthPx, 800);
  EXPECT_FLOAT_EQ(c.layout.g_dScaleX, 0.78125f);
  EXPECT_FLOAT_EQ(c.layout.g_dScaleY, 0.78125f);
  run.Settle();
  MainForm& t = c.forms.MainForm();
  auto px = run.display->ReadWindow(t.hWnd());
  ASSERT_TRUE(px);
  EXPECT_EQ(px->width, 800);
  EXPECT_EQ(px->height, 600);
}

// The login, then the connection stays open with nothing more said.
const char kHeldScript[] =
    "ignore KEEP_ALIVE\n"
    "expect LOGIN b14=1 within=10000\n"
    "send LOGIN b15=1\n"
    "hold\n";

FakeWindowDirectory::Window& Lobby(Client& c) {
  return *static_cast<FakeWindowDirectory*>(c.windows.get())->ByTitle(u"Dravik山庄");
}

// The middle of a control of `w`, in window pixels.
float MidX(const Control& c) { return c.AbsLeftPx() + c.WidthPx() / 2; }
float MidY(const Control& c) { return c.AbsTopPx() + c.HeightPx() / 2; }

TEST(DisplayHandTest, TheLeaveDialogsButtonsStandApartAndDoWhatTheySay) {
  ScreenRun run("1024x768x24", kHeldScript, true);
  ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.Settle();
  auto open = [&] {
    ToggleLeaveDialog(c);
    EXPECT_TRUE(run.RunUntil([&] { return c.forms.IsLoaded(u"frmExit") && run.Xid(c.forms.frmExit()) != 0; }));
    run.Settle(500);
    return &c.forms.frmExit();
  };
  frmExit* d = open();
  // Side by side under the question: confirm on the left, both showing
  // their pictures, not the dialog behind them.
  EXPECT_LE(d->pbCloseMe.AbsLeftPx() + d->pbCloseMe.WidthPx(), d->pbCancel.AbsLeftPx());
  EXPECT_GT(d->pbCloseMe.AbsTopPx(), (d->Height() / 15) / 2);
  EXPECT_LE(d->pbCancel.AbsLeftPx() + d->pbCancel.WidthPx(), (d->Width() / 15));
  EXPECT_LE(d->pbCancel.AbsTopPx() + d->pbCancel.HeightPx(), (d->Height() / 15));
  Shot shot = run.Screenshot(*d);
  ASSERT_GT(shot.width, 0);
  run.SavePng(*d, "leave-dialog");
  uint32_t face = shot.At(3, 3);
  EXPECT_NE(shot.At(static_cast<int>(MidX(d->pbCloseMe)), static_cast<int>(MidY(d->pbCloseMe))), face);
  EXPECT_NE(shot.At(static_cast<int>(MidX(d->pbCancel)), static_cast<int>(MidY(d->pbCancel))), face);

  // Cancel: the dialog goes and nothing is sent.
  size_t before = run.server->Received().size();
  ASSERT_TRUE(run.ClickAt(*d, MidX(d->pbCancel), MidY(d->pbCancel)));
  ASSERT_TRUE(run.RunUntil([&] { return !c.forms.IsLoaded(u"frmExit"); }));
  run.Settle(500);
  EXPECT_EQ(run.server->Received().size(), before);
  EXPECT_EQ(t.WindowState(), vbNormal);

  // Confirm: the leave frame goes out and the lobby has the screen.
  d = open();
  Lobby(c).show = FakeWindowDirectory::Window::Show::Minimized;
  ASSERT_TRUE(run.ClickAt(*d, MidX(d->pbCloseMe), MidY(d->pbCloseMe)));
  ASSERT_TRUE(run.RunUntil([&] { return run.server->Received().size() > before; }));
  EXPECT_EQ(run.server->Received().back()[kFrameMsgNo], MSG_PLAYER_STATE);
  ASSERT_TRUE(run.RunUntil([&] { return !c.forms.IsLoaded(u"frmExit"); }));
  EXPECT_EQ(t.WindowState(), vbMinimized);
  EXPECT_EQ(Lobby(c).show, FakeWindowDirectory::Window::Show::Normal);
}

TEST(DisplayHandTest, TheTableClosedNoticeShowsItsWordsAndBothChoicesWorkWithTheMouse) {
  ScreenRun run("1024x768x24", ReadTableScript("closed.txt"), true);
  ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  auto shown = [&] { return c.forms.IsLoaded(u"frmOtherExit") && c.forms.frmOtherExit().Visible(); };
  ASSERT_TRUE(run.RunUntil(shown)) << run.log.str();
  run.Settle(500);
  frmOtherExit* n = &c.forms.frmOtherExit();
  EXPECT_EQ(n->Label1.Caption(), u"牌桌已关闭");
  Shot shot = run.Screenshot(*n);
  ASSERT_GT(shot.width, 0);
  run.SavePng(*n, "table-closed-notice");
  ScreenRun::Ink words = ScreenRun::InkIn(shot, n->Label1, shot.At(1, 1));
  EXPECT_GT(words.count, 40) << "the notice shows no words";
  // The two choices show the window design's pictures, side by side under
  // the words.
  EXPECT_GE(n->imgOK.AbsTopPx(), n->Label1.AbsTopPx() + n->Label1.HeightPx());
  EXPECT_LE(n->imgCancel.AbsLeftPx() + n->imgCancel.WidthPx(), n->Width() / 15);
  EXPECT_LE(n->imgCancel.AbsTopPx() + n->imgCancel.HeightPx(), n->Height() / 15);
  EXPECT_LE(n->imgOK.AbsLeftPx() + n->imgOK.WidthPx(), n->imgCancel.AbsLeftPx());

  // Look at the table: the notice goes, the table stays.
  ASSERT_TRUE(run.ClickAt(*n, MidX(n->imgCancel), MidY(n->imgCancel)));
  ASSERT_TRUE(run.RunUntil([&] { return !c.forms.IsLoaded(u"frmOtherExit"); }));
  EXPECT_EQ(t.WindowState(), vbNormal);
  EXPECT_EQ(c.game.g_bGameOverPending, -1);

  // Back to the lobby.
  c.forms.frmOtherExit().Label1.SetCaption(u"牌桌已关闭");
  ShowOtherExitNotice(c);
  ASSERT_TRUE(run.RunUntil([&] { return shown() && run.Xid(c.forms.frmOtherExit()) != 0; }));
  run.Settle(500);
  n = &c.forms.frmOtherExit();
  Lobby(c).show = FakeWindowDirectory::Window::Show::Minimized;
  ASSERT_TRUE(run.ClickAt(*n, MidX(n->imgOK), MidY(n->imgOK)));
  ASSERT_TRUE(run.RunUntil([&] { return !c.forms.IsLoaded(u"frmOtherExit"); }));
  EXPECT_EQ(t.WindowState(), vbMinimized);
  EXPECT_EQ(Lobby(c).show, FakeWindowDirectory::Window::Show::Normal);
}

TEST(DisplayHandTest, MinimisedAndRestoredThroughTheWindowManagerTheTableIsDrawnAndTheLobbyGoesDown) {
  ScreenRun run("1024x768x24", kHeldScript, true);
  ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.Settle();
  // The window manager knows the table's title.
  EXPECT_TRUE(XTool(run.x.display(), "xprop -id " + run.XidText(t) + " _NET_WM_NAME | grep -q '" +
                                         TextToUtf8(t.Caption()) + "'"));
  auto drawnAsTheModelSays = [&](const char* when) {
    Shot shot = run.Screenshot(t);
    auto own = run.display->ReadWindow(t.hWnd());
    ASSERT_TRUE(own) << when;
    ASSERT_GT(shot.width, 0) << when;
    int same = 0, dark = 0, all = 0;
    for (int y = 5; y < shot.height; y += 37)
      for (int x = 5; x < shot.width; x += 41) {
        ++all;
        same += shot.At(x, y) == own->At(x, y);
        dark += shot.At(x, y) == 0;
      }
    EXPECT_EQ(same, all) << when;
    EXPECT_LT(dark, all / 2) << when;
  };
  struct Case {
    const char* label;
    std::string minimise;  // the xdotool command, or empty for the boss key
  };
  const Case cases[] = {
      {"the window manager's minimise", "xdotool windowminimize " + run.XidText(t)},
      {"the boss key", ""},
  };
  for (const Case& k : cases) {
    if (k.minimise.empty()) {
      ASSERT_TRUE(run.ClickAt(t, MidX(t.Chat), MidY(t.Chat)));
      ASSERT_TRUE(run.RunUntil([&] { return t.ActiveControl() == &t.Chat; })) << k.label;
      ASSERT_TRUE(XTool(run.x.display(), "xdotool key F1"));
    } else {
      ASSERT_TRUE(XTool(run.x.display(), k.minimise));
    }
    ASSERT_TRUE(run.RunUntil([&] { return t.WindowState() == vbMinimized; })) << k.label;
    run.Settle();
    Lobby(c).show = FakeWindowDirectory::Window::Show::Normal;
    ASSERT_TRUE(XTool(run.x.display(), "xdotool windowactivate " + run.XidText(t)));
    ASSERT_TRUE(run.RunUntil([&] { return t.WindowState() == vbNormal; })) << k.label;
    run.Settle(600);
    EXPECT_EQ(Lobby(c).show, FakeWindowDirectory::Window::Show::Minimized) << k.label;
    EXPECT_EQ(c.core.g_bHiddenByBossKey, 0) << k.label;
    drawnAsTheModelSays(k.label);
  }
}

TEST(DisplayHandTest, AMessageBoxIsOnTheScreenTakesAClickAndTheNestedLoopReturns) {
  ScreenRun run("1024x768x24", ReadTableScript("login.txt"), true);
  ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
  Client& c = *run.c;
  c.msgbox.ShowOn(&c.desktop);
  run.Settle();
  // The box's loop runs nested inside the call: what the player does is
  // done from a timer of that loop, once the box is on the screen.
  int answer = 0, looks = 0, inked = 0;
  bool titled = false, clicked = false;
  Timer player(c.loop, 100);
  player.onTimer = [&] {
    Window* box = nullptr;
    for (Window* w : c.desktop.Windows())
      if (w->Name() == u"MsgBox" && run.Xid(*w) != 0) box = w;
    if (!box || clicked || ++looks < 4) return;
    Shot shot = run.Screenshot(*box);
    run.SavePng(*box, "message-box");
    const Control* text = box->FindControl(u"text");
    const Control* cancel = box->FindControl(u"button", 1);
    if (!text || !cancel || shot.width == 0) return;
    inked = ScreenRun::InkIn(shot, *text, shot.At(static_cast<int>(text->AbsLeftPx()) + 1,
                                                   static_cast<int>(text->AbsTopPx()) + 1)).count;
    titled = XTool(run.x.display(), "xprop -id " + run.XidText(*box) + " _NET_WM_NAME | grep -q '警告'");
    clicked = run.ClickAt(*box, MidX(*cancel), MidY(*cancel));
  };
  c.loop.Post([&] { answer = c.msgbox.MsgBox(u"本游戏需从游戏大厅中启动！", vbOKCancel, u"警告"); });
  ASSERT_TRUE(run.RunUntil([&] { return answer != 0; }));
  player.SetEnabled(false);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(answer, vbCancel);
  EXPECT_GT(inked, 40) << "the box shows no words";
  EXPECT_TRUE(titled);
  ASSERT_EQ(c.msgbox.Shown().size(), 1u);
}

TEST(DisplayHandTest, ABubbleIsAShapedWindowThatNeverTakesTheFocus) {
  ScreenRun run("1024x768x24", kHeldScript, true);
  ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.Settle();
  PrepareSpeakBox(c, 2);
  Window* bubble = c.desktop.FindByTag(u"2speak");
  ASSERT_TRUE(bubble);
  bubble->SetLeft(t.Left() + 3000);
  bubble->SetTop(t.Top() + 3000);
  SetWindowAlpha(c, bubble->hWnd(), 255);
  run.Settle(600);
  ASSERT_NE(run.Xid(*bubble), 0u);
  std::string shape = XOutput(run.x.display(), "xwininfo -shape -id " + run.XidText(*bubble));
  EXPECT_NE(shape.find("Window shape extents"), std::string::npos) << shape;
  std::string hints = XOutput(run.x.display(), "xprop -id " + run.XidText(*bubble) + " WM_HINTS");
  EXPECT_NE(hints.find("accepts input or input focus: False"), std::string::npos) << hints;
  std::string focus = XOutput(run.x.display(), "xdotool getwindowfocus");
  EXPECT_EQ(std::strtoull(focus.c_str(), nullptr, 10), run.Xid(t)) << focus;
}

// The glyphs of the one line of text that a list or text box shows, on a
// screenshot: the rows inside its frame (from its upper frame line down to
// the next frame line, which may be the upper frame of a box laid over its
// lower edge) and the rows with ink, read in the columns of its first
// `columns` display columns (the caret after the text left out).
struct LineGlyphs {
  int insideTop = -1, insideBottom = -1, inkTop = -1, inkBottom = -1;
  int Height() const { return inkTop < 0 ? 0 : inkBottom - inkTop + 1; }
  // Whole: a row of paper between the ink and each edge of the box.
  bool Whole() const { return inkTop > insideTop && inkBottom < insideBottom; }
};
constexpr uint32_t kBoxFrame = 0x7A7A7A;
LineGlyphs GlyphsIn(const Shot& shot, const Control& box, const Font& font, int columns) {
  LineGlyphs g;
  const int x0 = static_cast<int>(std::lround(box.AbsLeftPx())) + 2;
  const int x1 = std::min(x0 + 1 + columns * FontPx(font) / 2, static_cast<int>(std::lround(box.AbsLeftPx() + box.WidthPx())) - 2);
  auto frameRow = [&](int y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += shot.At(x, y) == kBoxFrame;
    return n > (x1 - x0) / 2;
  };
  int y = static_cast<int>(std::lround(box.AbsTopPx()));
  while (y < shot.height && !frameRow(y)) ++y;
  int lower = y + 1;
  while (lower < shot.height && !frameRow(lower)) ++lower;
  if (lower >= shot.height) return g;
  g.insideTop = y + 1;
  g.insideBottom = lower - 1;
  const uint32_t paper = shot.At(x0 - 1, g.insideTop);
  for (int r = g.insideTop; r <= g.insideBottom; ++r)
    for (int x = x0; x < x1; ++x)
      if (shot.At(x, r) != paper && shot.At(x, r) != kBoxFrame) {
        if (g.inkTop < 0) g.inkTop = r;
        g.inkBottom = r;
        break;
      }
  return g;
}

TEST(DisplayHandTest, AtEightHundredBySixHundredTheCountdownShowsWholeAndTheTickerAtItsFontSize) {
  ScreenRun run("800x600x24", kHeldScript);
  ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  t.Number.SetVisible(true);
  t.Number.ZOrder(0);
  t.Number.SetCaption(u"88");
  run.Settle(300);
  // Two digits: two runs of inked columns, where the label's pixels differ
  // from what lies behind it (its back is transparent).
  {
    Shot shot = run.Screenshot(t);
    t.Number.SetVisible(false);
    run.Settle(300);
    Shot behind = run.Screenshot(t);
    t.Number.SetVisible(true);
    run.Settle(300);
    const int x0 = static_cast<int>(std::lround(t.Number.AbsLeftPx())), y0 = static_cast<int>(std::lround(t.Number.AbsTopPx()));
    const int w = static_cast<int>(std::lround(t.Number.WidthPx())), h = static_cast<int>(std::lround(t.Number.HeightPx()));
    std::vector<bool> columns(static_cast<size_t>(std::max(w, 0)), false);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (shot.At(x, y) != behind.At(x, y)) columns[static_cast<size_t>(x - x0)] = true;
    int runs = 0;
    for (size_t x = 0; x < columns.size(); ++x) runs += columns[x] && (x == 0 || !columns[x - 1]);
    EXPECT_EQ(runs, 2) << "the countdown shows " << runs << " digits";
  }
  t.Sysmsg(0).Clear();
  t.Sysmsg(0).AddItem(u"欢迎光临牌桌");
  run.Settle(500);
  Shot shot = run.Screenshot(t);
  ASSERT_GT(shot.width, 0);
  run.SavePng(t, "table-800x600");
  // The ticker's line at its font's 11 pixels, whole inside the list's
  // frame (the list is a line of its font high, not cut by the line below).
  const LineGlyphs g = GlyphsIn(shot, t.Sysmsg(0), t.Sysmsg(0).GetFont(), TextColumns(u"欢迎光临牌桌"));
  ASSERT_GT(g.Height(), 0) << "the ticker shows nothing";
  EXPECT_EQ(FontPx(t.Sysmsg(0).GetFont()), 11);
  EXPECT_TRUE(g.Whole()) << "ink " << g.inkTop << ".." << g.inkBottom << " inside " << g.insideTop << ".."
                         << g.insideBottom;
  EXPECT_GE(g.Height(), 9);
}

// The badges 底 and 倍 stand on the felt with nothing around them: their
// pictures' corners show the felt, and the labels over them (the numbers,
// the click area over the ticker's arrows, the props label around the own
// avatar) draw no box of their own, only their text.
TEST(DisplayHandTest, TheBadgesAndTheLabelsOverPicturesLetTheTableShowThrough) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
    SCOPED_TRACE(size);
    ScreenRun run(screen, kHeldScript);
    ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
    Client& c = *run.c;
    MainForm& t = c.forms.MainForm();
    ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
    run.Settle();
    // The pixels of the table with `k` shown and hidden, in `k`'s rectangle.
    struct Rect {
      int x0, y0, x1, y1;
    };
    auto rectOf = [](const Control& k) {
      return Rect{static_cast<int>(std::lround(k.AbsLeftPx())), static_cast<int>(std::lround(k.AbsTopPx())),
                  static_cast<int>(std::lround(k.AbsLeftPx() + k.WidthPx())),
                  static_cast<int>(std::lround(k.AbsTopPx() + k.HeightPx()))};
    };
    auto withAndWithout = [&](Control& k) {
      const bool was = k.Visible();
      k.SetVisible(true);
      run.display->Present();
      auto with = run.display->ReadWindow(t.hWnd());
      k.SetVisible(false);
      run.display->Present();
      auto without = run.display->ReadWindow(t.hWnd());
      k.SetVisible(was);
      return std::pair{std::move(with), std::move(without)};
    };

    // The badges' and the table buttons' corners, outside their rounded
    // plates, show the felt.
    for (Image* badge : {&t.imgDifen, &t.imgBeishu_o, &t.AnNiu(1), &t.AnNiu(8)}) {
      SCOPED_TRACE(TextToUtf8(badge->DisplayName()));
      auto [with, without] = withAndWithout(*badge);
      ASSERT_TRUE(with && without);
      const Rect r = rectOf(*badge);
      int plate = 0;
      for (auto [x, y] : {std::pair{r.x0, r.y0}, {r.x1 - 1, r.y0}, {r.x0, r.y1 - 1}, {r.x1 - 1, r.y1 - 1}})
        EXPECT_EQ(with->At(x, y), without->At(x, y)) << "a corner at " << x << "," << y << " hides the felt";
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) plate += with->At(x, y) != without->At(x, y);
      EXPECT_GT(plate, (r.x1 - r.x0) * (r.y1 - r.y0) / 2) << "the badge shows no plate";
    }

    // Empty, the labels draw nothing; with a number, the badge shows around
    // its digit.
    // The seats are empty here: their name, coin and level lines too.
    Label* labels[] = {&t.lblDifen_o, &t.lblBeishu, &t.lbwealth, &t.Lbchat, &t.Proponeself,
                       &t.Nid(0),     &t.Nid(1),    &t.Nid(2),   &t.Cash(0), &t.Cash(1),
                       &t.Cash(2),    &t.Level(0),  &t.Level(1), &t.Level(2)};
    for (Label* l : labels) {
      SCOPED_TRACE(TextToUtf8(l->DisplayName()));
      ASSERT_TRUE(l->Caption().empty());
      auto [with, without] = withAndWithout(*l);
      ASSERT_TRUE(with && without);
      const Rect r = rectOf(*l);
      ASSERT_GT(r.x1 - r.x0, 0);
      int drawn = 0;
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) drawn += with->At(x, y) != without->At(x, y);
      EXPECT_EQ(drawn, 0) << "an empty label draws a box";
    }
    for (Label* l : {&t.lblDifen_o, &t.lblBeishu, &t.Nid(1), &t.Cash(2), &t.Level(0)}) {
      SCOPED_TRACE(TextToUtf8(l->DisplayName()));
      l->SetCaption(u"2");
      auto [with, without] = withAndWithout(*l);
      l->SetCaption(u"");
      ASSERT_TRUE(with && without);
      const Rect r = rectOf(*l);
      int drawn = 0, all = 0;
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
          ++all;
          drawn += with->At(x, y) != without->At(x, y);
        }
      EXPECT_GT(drawn, 5) << "the number does not show";
      EXPECT_LT(drawn, all / 3) << "the number stands in a box";
    }

    // Before any hand the deck and the wild-card frames wait hidden: the
    // table's top-left corner, where they were drawn, shows the felt (green
    // above red and blue; the deck's back is blue, the frame gold).
    for (Image* k : {&t.imgFaPai, &t.imgDravikkuang(0)}) EXPECT_FALSE(k->Visible()) << TextToUtf8(k->DisplayName());
    run.display->Present();
    auto table = run.display->ReadWindow(t.hWnd());
    ASSERT_TRUE(table);
    int notFelt = 0;
    for (int y = 4; y < 140 * c.layout.g_dScaleY; ++y)
      for (int x = 4; x < 100 * c.layout.g_dScaleX; ++x) {
        const uint32_t p = table->At(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        notFelt += r > g || b > g;
      }
    EXPECT_EQ(notFelt, 0) << "something lies in the table's top-left corner";
    run.Settle();
    run.SavePng(t, size + "-badges");
  }
}

TEST(DisplayHandTest, WithoutAWindowManagerTheFocusComesBackToTheTableAfterThePopUpCloses) {
  ScreenRun run("1024x768x24", kHeldScript);
  ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  run.Settle();
  ASSERT_TRUE(run.ClickAt(t, MidX(t.Chat), MidY(t.Chat)));
  ASSERT_TRUE(run.RunUntil([&] { return t.ActiveControl() == &t.Chat; }));
  ToggleTalkWindow(c);
  ASSERT_TRUE(run.RunUntil([&] { return run.Xid(c.forms.Talk()) != 0 && c.forms.Talk().Visible(); }));
  run.Settle();
  ToggleTalkWindow(c);
  run.Settle();
  ASSERT_TRUE(XTool(run.x.display(), "xdotool type hello"));
  ASSERT_TRUE(run.RunUntil([&] { return t.Chat.Text().find(u"hello") != std::u16string::npos; }))
      << TextToUtf8(t.Chat.Text());
}


// The rows of a list on a screenshot: which item each row shows is read from
// its ink, the items being CJK lines of different lengths.
struct ListRows {
  const Shot& shot;
  const ListBox& list;
  // The rightmost inked column of row `row` (0 = the top one), as pixels
  // from the row's left edge; -1 when the row is empty.
  int InkRight(int row) const {
    const uint32_t paper = ResolveColour(list.style.backColor);
    const int x0 = static_cast<int>(std::lround(list.AbsLeftPx())) + 1;
    const int x1 = static_cast<int>(std::lround(list.AbsLeftPx() + list.WidthPx())) - 1 -
                   (list.HasScrollBar() ? kScrollBarPx : 0);
    const int y0 = static_cast<int>(std::lround(list.AbsTopPx())) + 1 + row * list.RowHeight();
    const int y1 = std::min(y0 + list.RowHeight() - 1, static_cast<int>(std::lround(list.AbsTopPx() + list.HeightPx())) - 1);
    int right = -1;
    for (int y = y0 + 1; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (shot.At(x, y) != paper) right = std::max(right, x - x0);
    return right;
  }
  // Pixels between the row's left edge and the scroll bar or the frame.
  int Room() const {
    return static_cast<int>(std::lround(list.WidthPx())) - 2 - (list.HasScrollBar() ? kScrollBarPx : 0);
  }
};

// A line of message 19 without a speaker: it goes to the history and the
// ticker as it is.
Frame NoticeFrame(const std::u16string& text) {
  Frame f{};
  f[kFrameMsgNo] = MSG_CHAT;
  std::string gbk = TextToGbk(text);
  std::copy(gbk.begin(), gbk.end(), f.begin() + 16);
  return f;
}

void WriteGbkFile(const std::string& path, const std::u16string& text) {
  std::ofstream(path, std::ios::binary) << TextToGbk(text);
}

// Three players described, then the connection stays open, taking what the
// client sends.
const char kSeatedHeldScript[] = R"(
ignore KEEP_ALIVE
expect LOGIN b14=1 within=10000
send LOGIN b11=30 b15=1
send PLAYER_INFO seat=1 text16="alice" text48="m1" u32le96=5000 text112="新手" text168="alice" b226=1
send PLAYER_INFO seat=1 text16="bob" text48="m2" u32le96=25000 text112="新手" text168="bob" b208=1 b226=2
send PLAYER_INFO seat=1 text16="carol" text48="w3" u32le96=70000 text112="新手" text168="carol" b226=4
hold
)";

// The windows with lists and texts a player reads and picks from, with the
// mouse and under a window manager: the quick phrases, the chat history, the
// rounds, the dialect chooser and the player card, at both table sizes.
TEST(DisplayHandTest, ListsSelectAndScrollAndTheirTextsReadAtBothTableSizes) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
    ScreenRun run(screen, kSeatedHeldScript, true, [](const std::string& app) {
      WriteGbkFile(app + "/chat.ini",
                   u"[Phrase1]\r\nnum=3\r\n1=大家好\r\n2=快点吧\r\n3=再见\r\n[Phrase2]\r\nnum=1\r\n1=你好\r\n");
      WriteGbkFile(app + "/dialect.ini",
                   u"[dialect1]\r\nnum=3\r\n1=普通话\r\n2=四川话\r\n3=广东话\r\n[dialect2]\r\nnum=3\r\n1=10\r\n"
                   u"2=21\r\n3=1234\r\n[default]\r\nnum=1\r\n");
    });
    ASSERT_TRUE(run.Ready()) << "Xvfb, openbox and the SDL display must start";
    Client& c = *run.c;
    MainForm& t = c.forms.MainForm();
    const bool small = c.layout.g_dScaleX < 1.0f;
    ASSERT_TRUE(run.RunUntil([&] { return c.dispatch.g_iPlayersPresent == 3; })) << run.log.str();
    run.Settle();
    // A double-click, as a person makes it, at the middle of item `index`.
    auto dblClickItem = [&](ListBox& list, int index) {
      const float x = list.AbsLeftPx() + test::UiDriver::ItemX(list) / kTwipsPerPixel;
      const float y = list.AbsTopPx() + test::UiDriver::ItemY(list, index) / kTwipsPerPixel;
      return XTool(run.x.display(), "xdotool mousemove --window " + run.XidText(list.window()) + " " +
                                        std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) +
                                        " click --repeat 2 --delay 60 1");
    };

    // The quick phrases: the second phrase double-clicked goes to the table.
    t.imgword1.RaiseClick();
    huifu& phrases = c.forms.huifu();
    ASSERT_TRUE(run.RunUntil([&] { return phrases.Visible() && run.Xid(phrases) != 0; }));
    run.Settle(500);
    run.SavePng(phrases, size + "-phrase-list");
    ASSERT_EQ(phrases.List1.ListCount(), 3);
    size_t chats = run.Count(MSG_CHAT);
    ASSERT_TRUE(dblClickItem(phrases.List1, 1));
    ASSERT_TRUE(run.RunUntil([&] { return run.Count(MSG_CHAT) > chats; }, 10))
        << size << " no phrase was sent; selected " << phrases.List1.ListIndex() << ", shown " << phrases.Visible();
    const Frame& phrase = run.server->Received().back();
    EXPECT_EQ(phrase[9], 1) << size;
    EXPECT_EQ(phrase[15], 2) << size;
    EXPECT_FALSE(phrases.Visible());

    // The chat history after twelve lines of 1 to 12 characters, and a row
    // of Latin letters after them: the last full page, newest at the bottom.
    for (int i = 1; i <= 12; ++i) ShowChat(c, DecodeChat(NoticeFrame(std::u16string(static_cast<size_t>(i), u'国'))));
    // As many letters as a row holds: 44 columns less one, 31 less one on
    // the small table.
    const size_t letters = small ? 30 : 43;
    const std::u16string latin = std::u16string(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq").substr(0, letters);
    ShowChat(c, DecodeChat(NoticeFrame(latin)));
    Talk& talk = c.forms.Talk();
    ListBox& history = talk.Text1;
    ASSERT_EQ(history.ListCount(), 13) << "the Latin row is one row";
    ToggleTalkWindow(c);
    ASSERT_TRUE(run.RunUntil([&] { return talk.Visible() && run.Xid(talk) != 0; }));
    run.Settle(500);
    run.SavePng(talk, size + "-chat-history");
    const int page = history.PageRows();
    ASSERT_LT(page, 13);
    EXPECT_EQ(history.TopIndex(), 13 - page) << size;
    const int glyph = FontPx(history.GetFont());
    {
      Shot shot = run.Screenshot(talk);
      ASSERT_GT(shot.width, 0);
      ListRows rows{shot, history};
      // The newest row at the bottom of the page: 43 letters, none cut.
      const int latinRight = rows.InkRight(page - 1);
      EXPECT_GE(latinRight, static_cast<int>(letters) * glyph / 2 - glyph) << size;
      EXPECT_LT(latinRight, rows.Room() - 1) << size << " the Latin row is cut";
      // Above it the line of twelve characters.
      EXPECT_NEAR(rows.InkRight(page - 2), 12 * glyph + 1, glyph / 2 + 1) << size;
      EXPECT_EQ(rows.InkRight(page), -1) << size << " a row below the page";
    }
    // The wheel over the list reaches the first line.
    const float midX = history.AbsLeftPx() + history.WidthPx() / 3, midY = history.AbsTopPx() + history.HeightPx() / 2;
    ASSERT_TRUE(XTool(run.x.display(), "xdotool mousemove --window " + run.XidText(talk) + " " +
                                           std::to_string(std::lround(midX)) + " " + std::to_string(std::lround(midY)) +
                                           " click --repeat 6 --delay 30 4"));
    ASSERT_TRUE(run.RunUntil([&] { return history.TopIndex() == 0; })) << size << " top " << history.TopIndex();
    run.Settle(300);
    {
      Shot shot = run.Screenshot(talk);
      ListRows rows{shot, history};
      EXPECT_NEAR(rows.InkRight(0), glyph + 1, glyph / 2 + 1) << size << " the first line shows at the top";
    }
    // The scroll bar: its thumb dragged to the bottom, then a press above it.
    {
      const ListBox::BarPlace bar = history.ScrollBar();
      const int bx = static_cast<int>(std::lround(history.AbsLeftPx())) + (bar.track.left + bar.track.right) / 2;
      const int by = static_cast<int>(std::lround(history.AbsTopPx())) + (bar.thumb.top + bar.thumb.bottom) / 2;
      ASSERT_TRUE(XTool(run.x.display(), "xdotool mousemove --window " + run.XidText(talk) + " " +
                                             std::to_string(bx) + " " + std::to_string(by) +
                                             " mousedown 1 mousemove_relative 0 40 mousemove_relative 0 200 mouseup 1"));
      ASSERT_TRUE(run.RunUntil([&] { return history.TopIndex() == 13 - page; })) << size << " the thumb did not move";
      const ListBox::BarPlace down = history.ScrollBar();
      ASSERT_TRUE(run.ClickAt(talk, history.AbsLeftPx() + static_cast<float>(bx) - history.AbsLeftPx(),
                              history.AbsTopPx() + static_cast<float>(down.thumb.top) / 2));
      ASSERT_TRUE(run.RunUntil([&] { return history.TopIndex() == std::max(0, 13 - 2 * page); })) << size;
    }
    ToggleTalkWindow(c);

    // The ticker's lines and the chat input show their text whole, at
    // their fonts' sizes (the ticker's 8 points on the small table are 11
    // pixels, 9 points 12): the boxes are at least a line of their font
    // high, and no glyph is cut by a box's edge or by the box laid over it.
    t.Chat.SetFocus();
    const std::u16string line = u"国国国 12:30";
    t.Chat.SetText(line);
    for (int i : {0, 1}) {
      t.Sysmsg(i).Clear();
      t.Sysmsg(i).AddItem(line);
    }
    run.Settle(400);
    {
      Shot shot = run.Screenshot(t);
      run.SavePng(t, size + "-ticker-and-input");
      struct Box {
        const char* label;
        const Control& box;
        const Font& font;
        int pixels;  // the font's size
      } boxes[] = {
          {"Sysmsg(0)", t.Sysmsg(0), t.Sysmsg(0).GetFont(), small ? 11 : 12},
          {"Sysmsg(1)", t.Sysmsg(1), t.Sysmsg(1).GetFont(), small ? 11 : 12},
          {"Chat", t.Chat, t.Chat.GetFont(), 12},
      };
      for (const Box& k : boxes) {
        EXPECT_EQ(FontPx(k.font), k.pixels) << size << " " << k.label;
        const LineGlyphs g = GlyphsIn(shot, k.box, k.font, TextColumns(line));
        EXPECT_TRUE(g.Whole()) << size << " " << k.label << ": ink rows " << g.inkTop << ".." << g.inkBottom
                               << " inside " << g.insideTop << ".." << g.insideBottom;
        EXPECT_GE(g.Height(), small ? 9 : 11) << size << " " << k.label;
      }
      // The lines stand apart from the chat input and from each other.
      EXPECT_LE(t.Sysmsg(1).AbsTopPx() + t.Sysmsg(1).HeightPx(), t.Chat.AbsTopPx()) << size;
      // (the second covers no row of the first, descenders included)
      EXPECT_GE(t.Sysmsg(1).AbsTopPx(), t.Sysmsg(0).AbsTopPx() + 1 + t.Sysmsg(0).RowHeight()) << size;
    }
    // Typing past the input's width keeps the caret and the end in the box.
    ASSERT_TRUE(run.ClickAt(t, MidX(t.Chat), MidY(t.Chat)));
    ASSERT_TRUE(run.RunUntil([&] { return t.ActiveControl() == &t.Chat; }));
    t.Chat.SetText(u"");
    ASSERT_TRUE(XTool(run.x.display(), "xdotool type --delay 5 'the quick brown fox jumps over the lazy dog again and again'"));
    ASSERT_TRUE(run.RunUntil([&] { return t.Chat.Text().size() >= 40; })) << TextToUtf8(t.Chat.Text());
    run.Settle(400);
    EXPECT_GT(t.Chat.ScrollStart(), 0) << size;
    {
      Shot shot = run.Screenshot(t);
      run.SavePng(t, size + "-chat-input");
      ScreenRun::Ink ink = ScreenRun::InkIn(shot, t.Chat, ResolveColour(t.Chat.style.backColor));
      // The text (and the caret after it) reaches the box's right side.
      int right = -1;
      for (size_t x = 0; x < ink.columns.size(); ++x)
        if (ink.columns[x]) right = static_cast<int>(x);
      EXPECT_GT(right, static_cast<int>(t.Chat.WidthPx()) - 2 - FontPx(t.Chat.GetFont())) << size;
    }

    // The rounds: a double-click on the first past hand shows its sheet.
    Score& score = c.forms.Score();
    Hero& hero = c.forms.Hero();
    for (int n = 1; n <= 2; ++n) {
      score.State(0).Clear();
      score.State(0).AddItem(n == 1 ? u"第一手" : u"第二手");
      SaveRoundSheet(c, static_cast<int16_t>(n));
      hero.Num.AddItem(std::u16string(u"        ") + static_cast<char16_t>(u'0' + n));
    }
    score.State(0).Clear();
    hero.SetLeft(t.Left() + 1500);
    hero.SetTop(t.Top() + 1500);
    hero.Show();
    ASSERT_TRUE(run.RunUntil([&] { return run.Xid(hero) != 0; }));
    run.Settle(500);
    ASSERT_TRUE(dblClickItem(hero.Num, 0));
    ASSERT_TRUE(run.RunUntil([&] { return score.Visible() && score.State(0).ListCount() == 1; })) << size;
    EXPECT_EQ(score.State(0).List(0), u"第一手") << size;
    EXPECT_EQ(hero.Num.ListIndex(), 0);
    hero.Hide();
    score.Hide();

    // The dialect chooser: its rows, and a click marks one.
    c.forms.VosSet().Command2(SETTINGS_ROW_DIALECT).RaiseClick();
    FrmDialect& chooser = c.forms.FrmDialect();
    ASSERT_TRUE(run.RunUntil([&] { return chooser.Visible() && run.Xid(chooser) != 0; }));
    run.Settle(500);
    EXPECT_GE(chooser.Width(), 100 * kTwipsPerPixel);
    EXPECT_GE(chooser.Height(), 100 * kTwipsPerPixel);
    ASSERT_EQ(c.chat.g_iDialectCount, 3);
    Label& sichuan = chooser.Lbl_dialect(1);
    ASSERT_TRUE(sichuan.Visible());
    ASSERT_TRUE(run.ClickAt(chooser, MidX(sichuan), MidY(sichuan)));
    ASSERT_TRUE(run.RunUntil([&] { return sichuan.ForeColor() == 255; })) << size;
    run.Settle(400);
    {
      Shot shot = run.Screenshot(chooser);
      run.SavePng(chooser, size + "-dialect-chooser");
      for (int i = 0; i < 3; ++i)
        EXPECT_GT(ScreenRun::InkIn(shot, chooser.Lbl_dialect(i), ResolveColour(chooser.Lbl_dialect(i).BackColor())).count,
                  30)
            << size << " dialect row " << i;
      int red = 0;
      for (int y = static_cast<int>(sichuan.AbsTopPx()); y < static_cast<int>(sichuan.AbsTopPx() + sichuan.HeightPx()); ++y)
        for (int x = static_cast<int>(sichuan.AbsLeftPx()); x < static_cast<int>(sichuan.AbsLeftPx() + sichuan.WidthPx()); ++x)
          red += shot.At(x, y) == 0xFF0000;
      EXPECT_GT(red, 10) << size << " the chosen dialect is red";
    }
    chooser.Hide();
    c.forms.frmTiShi().Hide();

    // The player card of the left seat, by the pointer over its avatar.
    Image& avatar = t.Tou(1);
    ASSERT_TRUE(avatar.Visible());
    ASSERT_TRUE(XTool(run.x.display(), "xdotool mousemove --window " + run.XidText(t) + " " +
                                           std::to_string(std::lround(MidX(avatar))) + " " +
                                           std::to_string(std::lround(MidY(avatar)))));
    Information& card = c.forms.Information();
    ASSERT_TRUE(run.RunUntil([&] { return c.forms.IsLoaded(u"Information") && card.Visible() && run.Xid(card) != 0; }))
        << size;
    run.Settle(500);
    {
      Shot shot = run.Screenshot(card);
      run.SavePng(card, size + "-player-card");
      EXPECT_FALSE(card.Inf(0).Caption().empty());
      Label* captions[] = {&card.Label1, &card.Label2, &card.Label3, &card.Label4, &card.Label5,
                           &card.Label6, &card.Label7, &card.Label8, &card.Label9};
      for (int i = 0; i < 9; ++i) {
        EXPECT_GT(ScreenRun::InkIn(shot, *captions[i], ScreenRun::Paper(shot, *captions[i])).count, 20)
            << size << " caption " << i;
        if (!card.Inf(i).Caption().empty()) {
          EXPECT_GT(ScreenRun::InkIn(shot, card.Inf(i), ScreenRun::Paper(shot, card.Inf(i))).count, 10)
              << size << " value " << i;
        }
        EXPECT_LE(captions[i]->AbsLeftPx() + captions[i]->WidthPx(), card.Inf(i).AbsLeftPx()) << size << i;
      }
    }
  }
}

// Last: the lost screen leaves SDL's video with a dead connection for the
// rest of the process.
// The threads of the process, the test's own included.
size_t Threads() {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != decltype(it){};
       it.increment(ec))
    ++n;
  return n;
}

TEST(DisplayHandTest, WhenTheScreenGoesAwayTheClientGoesOnHeadless) {
  const size_t threadsBefore = Threads();
  {
    ScreenRun run("1024x768x24", ReadTableScript("login.txt"));
    ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
    Client& c = *run.c;
    run.Settle();
    MainForm& t = c.forms.MainForm();
    ASSERT_TRUE(run.display->ReadWindow(t.hWnd()));
    run.x.Stop();
    // The model changes and the loop runs on: the display says so once and
    // draws no more.
    t.lcaption.SetCaption(u"还在");
    run.Settle(500);
    t.lcaption.SetCaption(u"仍在");
    run.Settle(200);
    EXPECT_FALSE(run.display->ReadWindow(t.hWnd()));
    EXPECT_TRUE(t.IsLoaded());
  }
  // Nothing of the display keeps running once it is gone: a thread left
  // behind (a graphics driver's) is still running as the process ends,
  // where the leak checker must stop every thread.
  EXPECT_EQ(Threads(), threadsBefore);
}


// The camera pane with the test-pattern camera: every pane button shows its
// picture at rest with no hover, and the own video window's display is
// filled by the camera's 160 x 120 frame, not a corner of it.
TEST(DisplayHandTest, TheCameraPaneShowsItsButtonsAndTheOwnVideoWindowItsWholeFrame) {
  for (const char* screen : {"1024x768x24", "800x600x24"}) {
    const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
    SCOPED_TRACE(size);
    ScreenRun run(screen, ReadTableScript("seated.txt"), false, nullptr, "pattern");
    ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
    Client& c = *run.c;
    MainForm& t = c.forms.MainForm();
    ASSERT_TRUE(run.RunUntil([&] { return t.vcap1.FramesCaptured() >= 3; })) << run.log.str();
    ASSERT_TRUE(t.PicLocal(0).Visible());

    // The peer strips shown as a peer's first frame shows them; no button
    // has been hovered. Each button shows its picture at rest as the display
    // draws that picture at the button's size (the small table shrinks it);
    // the album button's picture at rest names no picture, so it keeps the
    // one it was laid out with.
    for (int i : {1, 2}) t.PicLocal(i).SetVisible(true);
    const int32_t atRest[12] = {533, 551, 552, 553, 550, 551, 552, 558, 550, 551, 552, 558};
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE("ImCmd(" + std::to_string(i) + ")");
      Image& b = t.ImCmd(i);
      ASSERT_EQ(c.video.g_aVideoButtonState[static_cast<size_t>(i)], 0);
      run.display->Present();
      auto with = run.display->ReadWindow(t.hWnd());
      ASSERT_TRUE(with);
      const int x0 = static_cast<int>(std::lround(b.AbsLeftPx())), y0 = static_cast<int>(std::lround(b.AbsTopPx()));
      const int w = static_cast<int>(std::lround(b.WidthPx())), h = static_cast<int>(std::lround(b.HeightPx()));
      std::optional<DecodedPicture> face = DecodeGifFirstFrame(
          atRest[i] == 533 ? c.desktop.resources.DesignData(u"album button")
                           : c.desktop.resources.Data(u"GIF", std::stoi(TextToUtf8(c.layout.g_aVideoPicIds[static_cast<size_t>(atRest[i] - 550)]))));
      ASSERT_TRUE(face);
      if (atRest[i] == 533) {
        // The laid-out picture is shown at the size the button gives it.
        const int32_t pw = std::min(face->width, b.GetPicture().width), ph = std::min(face->height, b.GetPicture().height);
        DecodedPicture cut{pw, ph, {}};
        for (int32_t y = 0; y < ph; ++y)
          for (int32_t x = 0; x < pw; ++x) cut.argb.push_back(face->argb[static_cast<size_t>(y) * face->width + x]);
        face = cut;
      }
      if (b.Stretch()) face = ResampleLinear(*face, w, h);
      ASSERT_TRUE(face);
      // Inside the button's outer ring of pixels (the strip's edge lies over
      // its top row at full size; the display's and this filter's edges differ).
      int shown = 0, alike = 0;
      for (int y = 1; y < std::min(h, face->height) - 1; ++y)
        for (int x = 1; x < std::min(w, face->width) - 1; ++x) {
          const uint32_t want = face->argb[static_cast<size_t>(y) * face->width + x];
          if ((want >> 24) != 0xFF) continue;
          ++shown;
          const uint32_t on = with->At(x0 + x, y0 + y);
          bool same = true;
          for (int shift : {0, 8, 16})
            same &= std::abs(static_cast<int>((on >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) <= 2;
          alike += same;
        }
      EXPECT_GT(shown, w * h / 2);
      EXPECT_GT(alike, shown * 9 / 10) << "the button does not show its picture at rest";
    }
    // The strips with their buttons as a player sees them.
    const std::string dir = std::string(QV_BUILD_DIR) + "/screenshots";
    ::mkdir(dir.c_str(), 0755);
    EXPECT_TRUE(XTool(run.x.display(), "import -window root " + dir + "/" + size + "-video-pane-buttons.png"));
    for (int i : {1, 2}) t.PicLocal(i).SetVisible(false);

    // The own video window: its display shows the whole frame, scaled.
    ImCmd_Click(c, 1);
    auto* own = dynamic_cast<frm_Video*>(c.forms.Loaded(u"frm_Local"));
    ASSERT_TRUE(own && own->Visible());
    run.Settle(600);
    run.display->Present();
    auto px = run.display->ReadWindow(own->hWnd());
    const Picture frame = own->vshow1.Frame();
    ASSERT_TRUE(px && frame.HasPixels());
    ASSERT_EQ(frame.width, 160);
    const double x0 = own->vshow1.AbsLeftPx(), y0 = own->vshow1.AbsTopPx();
    const double w = own->vshow1.WidthPx(), h = own->vshow1.HeightPx();
    ASSERT_GT(w, 170) << "the display is larger than the frame";
    // The middle of each of the pattern's seven colour bars, at two heights
    // (the last bars lie beyond the frame's 160 pixels on the display).
    int points = 0, alike = 0;
    for (double fy : {0.3, 0.5})
      for (int bar = 0; bar < 7; ++bar) {
        const double fx = (bar + 0.5) / 7;
        const uint32_t on = px->At(static_cast<int>(x0 + fx * w), static_cast<int>(y0 + fy * h));
        // Any frame pixel near the point (a bar's edge may be a pixel or two off).
        bool near = false;
        for (int dx = -3; dx <= 3; ++dx) {
          const int sx = std::clamp(static_cast<int>(fx * frame.width) + dx, 0, frame.width - 1);
          const uint32_t want = ResolveColour(frame.Pixel(sx, static_cast<int>(fy * frame.height)));
          bool same = true;
          for (int shift : {0, 8, 16}) same &= std::abs(static_cast<int>((on >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) <= 48;
          near |= same;
        }
        ++points;
        alike += near;
      }
    // (the pattern's bars move, so a point on a bar's edge may have moved on)
    EXPECT_GE(alike, points - 2) << "the display does not show the frame";
    // Beyond the camera's 160 x 120 the display's place shows the frame too:
    // it differs from the window without the display.
    own->vshow1.SetVisible(false);
    run.display->Present();
    auto bare = run.display->ReadWindow(own->hWnd());
    own->vshow1.SetVisible(true);
    ASSERT_TRUE(bare);
    int beyond = 0, differ = 0;
    for (int y = static_cast<int>(y0) + 2; y < static_cast<int>(y0 + h) - 2; ++y)
      for (int x = static_cast<int>(x0) + 2; x < static_cast<int>(x0 + w) - 2; ++x) {
        if (x - x0 < 165 && y - y0 < 125) continue;
        ++beyond;
        differ += px->At(x, y) != bare->At(x, y);
      }
    EXPECT_GT(differ, beyond * 3 / 4) << "the frame fills only a corner of the display";
    // The stage as the screen shows it once the display is back.
    run.Settle(400);
    EXPECT_TRUE(XTool(run.x.display(), "import -window root " + dir + "/" + size + "-own-video-window.png"));
  }
}

}  // namespace
}  // namespace qv::tools
