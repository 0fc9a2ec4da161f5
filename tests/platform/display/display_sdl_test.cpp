// The SDL display on SDL's dummy video driver: the real drawing code and
// the real input path, with no screen. Input arrives as SDL events pushed
// onto SDL's queue, as the window system would deliver them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "controls/anigif/gif_first_frame.h"
#include "controls/anigif/uc_ani_gif.h"
#include "platform/display/display_backend.h"
#include "platform/display/display_scene.h"
#include "platform/loop/timer.h"
#include "platform/media/bmp.h"
#include "platform/media/video_component.h"
#include "platform/ui/web_browser.h"
#include "platform/ui/message_box.h"
#include "tests/platform/ui/ui_test_form.h"

namespace qv::test {
namespace {

// 8 × 8: the left half red, the right half blue, the top left pixel
// transparent.
const std::vector<uint8_t> kHalvesGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x08, 0x00, 0xf1, 0x00, 0x00, 0xff, 0x00, 0x00,
    0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x02,
    0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x02, 0x0e, 0x14, 0x1e, 0x19,
    0x87, 0xca, 0xa0, 0x16, 0x8b, 0x8f, 0x4e, 0x77, 0x53, 0x55, 0x05, 0x00, 0x3b};

struct SdlDisplayTest : ::testing::Test, UiFixture {
  std::unique_ptr<DisplayBackend> display;
  TestForm* f = nullptr;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    display = OpenSdlDisplay(DecodeGifFirstFrame);
    ASSERT_TRUE(display);
    f = &NewForm();
    f->Board.style.backColor = 0x00FF00;  // green behind the board's children
    desktop.resources.AddData(u"GIF", 7, kHalvesGif);
    display->Attach(desktop);
  }
  void TearDown() override {
    if (display) display->Detach();
  }

  DisplayBackend::Pixels Read(const Window& w) {
    auto px = display->ReadWindow(w.hWnd());
    EXPECT_TRUE(px);
    return px ? *px : DisplayBackend::Pixels{};
  }
  Uint32 SdlId(const Window& w) {
    // The backend's windows are SDL's only shown windows besides its probe.
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window* sw = SDL_GetWindowFromID(id)) {
        int x = 0, y = 0, wd = 0, ht = 0;
        SDL_GetWindowPosition(sw, &x, &y);
        SDL_GetWindowSize(sw, &wd, &ht);
        if ((SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN) && wd == static_cast<int>(w.Width() / 15) &&
            ht == static_cast<int>(w.Height() / 15))
          return id;
      }
    return 0;
  }
  void PushButton(Uint32 window, bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void PushKey(Uint32 window, SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  void PushWindowEvent(Uint32 window, Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
  }
  void PushText(Uint32 window, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
};

TEST_F(SdlDisplayTest, PicturesAndTextsAreDrawnWhereTheModelPutsThem) {
  ASSERT_TRUE(LoadResourcePicture(desktop.resources, 7, u"GIF", f->Back));  // stretched to 200 x 100 px
  f->Note.SetCaption(u"地主");
  f->Note.SetBackColor(0xFFFFFF);
  f->Note.SetForeColor(0x000000);
  f->Note.Move(20, 10, 60, 30);  // board pixels: the window's 60,30 .. 120,60 (in front of nothing)
  f->Front.SetVisible(false);
  EXPECT_EQ(display->Present(), 1);
  DisplayBackend::Pixels px = Read(*f);
  ASSERT_EQ(px.width, 1000);
  ASSERT_EQ(px.height, 800);
  // Back at 140,120 .. 340,220: red left, blue right, the transparent corner
  // showing the board's green.
  EXPECT_EQ(px.At(200, 200), 0xFF0000u);
  EXPECT_EQ(px.At(300, 200), 0x0000FFu);
  EXPECT_EQ(px.At(141, 121), 0x00FF00u);
  // The hidden Front's place (160,130 .. 210,180) shows the picture behind it.
  EXPECT_EQ(px.At(180, 170), 0xFF0000u);
  // The label: its white back and dark glyph pixels in its rectangle.
  EXPECT_EQ(px.At(118, 58), 0xFFFFFFu);
  int dark = 0;
  for (int y = 30; y < 60; ++y)
    for (int x = 60; x < 120; ++x) dark += px.At(x, y) < 0x404040u;
  EXPECT_GT(dark, 20);
}

TEST_F(SdlDisplayTest, OnlyAWindowWhoseSceneChangedIsRedrawnAndNothingElse) {
  TestForm& second = NewForm(true, u"Second");
  second.Move(3000, 3000, 3000, 3000);
  EXPECT_EQ(display->Present(), 2);
  EXPECT_EQ(display->Present(), 0);
  f->Note.SetCaption(u"变了");
  EXPECT_EQ(display->Present(), 1);
  // The loop redraws at the start of its passes.
  f->Note.SetCaption(u"又变了");
  loop.DoEvents();
  EXPECT_EQ(display->Present(), 0);
  // A hidden window leaves the screen; an unloaded one is gone.
  second.Hide();
  display->Present();
  EXPECT_FALSE(display->ReadWindow(second.hWnd()));
  second.Show();
  display->Present();
  EXPECT_TRUE(display->ReadWindow(second.hWnd()));
  int32_t h = second.hWnd();
  second.Unload();
  display->Present();
  EXPECT_FALSE(display->ReadWindow(h));
}

// A web view whose pixels the test changes, telling its pane as the engine
// does.
struct PaintedView : WebView {
  WebViewSink* sink = nullptr;
  Colour colour = 0x0000FF;
  uint64_t Load(const std::u16string&) override { return 1; }
  void Resize(int32_t, int32_t) override {}
  std::optional<Picture> Pixels() override { return Picture::WithPixels(4, 4, std::vector<Colour>(16, colour)); }
  void Pointer(Control::PointerAction, int16_t, int16_t, int32_t, int32_t, int32_t) override {}
  void Key(int16_t, int16_t) override {}
  void Character(char16_t) override {}
};
struct PaintedEngine : WebEngine {
  PaintedView* last = nullptr;
  std::unique_ptr<WebView> CreateView(WebViewSink& sink, int32_t, int32_t) override {
    auto v = std::make_unique<PaintedView>();
    v->sink = &sink;
    last = v.get();
    return v;
  }
};

// Every pass of the loop presents; a pass with nothing new builds no scene
// (the painter of the outside controls is not asked) and draws nothing, and
// each kind of change is drawn at the next pass.
TEST_F(SdlDisplayTest, APassWithNothingNewDrawsNothingAndEveryKindOfChangeIsDrawn) {
  PaintedEngine engine;
  desktop.webEngine = &engine;
  VideoDisplay camera{f->Board, u"Camera", {600, 20, 80, 60}};
  ucAniGIF gif{f->Board, u"Gif", {700, 20, 40, 40}};
  WebBrowser pane{f->Board, u"Pane", {760, 20, 100, 60}};
  pane.Navigate(u"http://a/");
  ASSERT_TRUE(engine.last);
  int scenes = 0;  // the camera's painter is asked once per scene built
  display->SetHostPainter(ControlKind::VideoDisplay, [&](const Control& c) {
    ++scenes;
    return VideoControlFrame(c);
  });
  display->SetHostPainter(ControlKind::WebBrowser, [](const Control& c) {
    return static_cast<const WebBrowser&>(c).EnginePixels(100, 60);
  });
  TestForm& second = NewForm(true, u"Second");
  second.Move(3000, 3000, 3000, 3000);
  // A timer that changes nothing a display shows, as the table's heartbeat
  // mostly does.
  int ticks = 0;
  Timer heartbeat(loop, 10, false);
  heartbeat.onTimer = [&] { ++ticks; };
  heartbeat.SetEnabled(true);

  loop.RunUntil([&] { return ticks >= 1; });
  ASSERT_GE(scenes, 1);
  const int built = scenes;
  loop.RunUntil([&] { return ticks >= 5; });
  EXPECT_EQ(scenes, built) << "passes with nothing new built a scene";
  EXPECT_EQ(display->Present(), 0);
  EXPECT_EQ(scenes, built);

  const std::vector<Colour> red(4, 0xFF0000);
  const std::vector<uint8_t> frame = EncodeBmp24(2, 2, red);
  Uint32 id = SdlId(*f);
  ASSERT_NE(id, 0u);
  struct Case {
    const char* label;
    std::function<void()> change;
    bool redraws;  // the table window's pixels change
  };
  const Case cases[] = {
      {"a label's caption", [&] { f->Note.SetCaption(u"叫地主"); }, true},
      {"a picture loaded", [&] { LoadResourcePicture(desktop.resources, 7, u"GIF", f->Front); }, true},
      {"a control moved", [&] { f->Front.Move(300, 300); }, true},
      {"a control hidden", [&] { f->Front.SetVisible(false); }, true},
      {"a control brought to the front", [&] { f->Cards(0).ZOrder(0); }, false},
      {"a list's item", [&] { f->Items.AddItem(u"一"); }, true},
      {"a text typed", [&] { f->Input.SetText(u"你好"); }, true},
      {"the camera's new frame", [&] { camera.ShowFrame(frame); }, true},
      {"the animated picture's frame", [&] { gif.Refresh(); }, false},
      {"the web page's new pixels", [&] { engine.last->colour = 0x00FF00, engine.last->sink->ViewPainted(); }, true},
      {"a window moved", [&] { second.Move(4500, 3000, 3000, 3000); }, false},
      {"a window hidden", [&] { second.Hide(); }, false},
      {"a window shown", [&] { second.Show(); }, false},
      {"a window made topmost", [&] { desktop.SetWindowPos(f->hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, false},
      {"the window system exposes the window", [&] { PushWindowEvent(id, SDL_WINDOWEVENT_EXPOSED), display->PumpInput(); }, true},
  };
  for (const Case& c : cases) {
    const int before = scenes;
    c.change();
    const int drawn = display->Present();
    EXPECT_EQ(scenes, before + 1) << c.label;
    if (c.redraws) {
      EXPECT_GE(drawn, 1) << c.label;
    }
    EXPECT_EQ(display->Present(), 0) << c.label;
    EXPECT_EQ(scenes, before + 1) << c.label << ": built again with nothing new";
  }
  // A message box is a window of its own, drawn by the pass that follows
  // its opening.
  MessageBoxes boxes;
  boxes.ShowOn(&desktop);
  bool boxShown = false;
  loop.Post([&] {
    for (Window* w : desktop.Windows())
      if (w->Name() == u"MsgBox") boxShown = display->ReadWindow(w->hWnd()).has_value();
    PushKey(0, SDLK_RETURN);
  });
  boxes.MsgBox(u"牌桌已关闭", vbOKOnly, u"警告");
  EXPECT_TRUE(boxShown);
  desktop.webEngine = nullptr;
}

// A video pane's next frame of the same size is drawn in its place alone,
// under what stands in front of it, without building the scene; anything
// more than that takes the whole present.
TEST_F(SdlDisplayTest, ANewVideoFrameOfTheSameSizeRedrawsThePaneAloneUnderWhatLiesInFront) {
  VideoDisplay pane{f->Board, u"Pane", {600, 20, 80, 60}};  // the window's 640,40 .. 720,100
  ucAniGIF gif{f->Board, u"Gif", {700, 200, 40, 40}};
  PictureBox over{f->Board, u"Over", {660, 40, 10, 10}};  // in front of the pane: 700,60 .. 710,70
  over.style.backColor = 0xFFFFFF;
  over.ZOrder(0);
  int scenes = 0;  // the animated picture's painter is asked once per scene built
  display->SetHostPainter(ControlKind::AnimatedPicture, [&](const Control&) {
    ++scenes;
    return std::optional<Picture>{};
  });
  display->SetHostPainter(ControlKind::VideoDisplay, VideoControlFrame);
  auto frame = [](int32_t w, int32_t h, Colour c) {  // 0x00BBGGRR
    return EncodeBmp24(w, h, std::vector<Colour>(static_cast<size_t>(w) * h, c));
  };
  pane.ShowFrame(frame(4, 3, 0x0000FF));
  ASSERT_EQ(display->Present(), 1);
  ASSERT_EQ(Read(*f).At(680, 70), 0xFF0000u);

  struct Case {
    const char* label;
    std::function<void()> change;
    bool scene;        // the scene is built again
    int drawn;         // windows redrawn
    uint32_t inPane;   // the pane's pixel afterwards
  };
  const Case cases[] = {
      {"the next frame, same size", [&] { pane.ShowFrame(frame(4, 3, 0xFF0000)); }, false, 1, 0x0000FF},
      {"again", [&] { pane.ShowFrame(frame(4, 3, 0x00FF00)); }, false, 1, 0x00FF00},
      {"a frame of another size", [&] { pane.ShowFrame(frame(8, 6, 0x00FFFF)); }, true, 1, 0xFFFF00},
      {"a frame with another change", [&] { pane.ShowFrame(frame(8, 6, 0xFF0000)), f->Note.SetCaption(u"叫"); }, true, 1,
       0x0000FF},
      {"bytes that do not decode", [&] { pane.ShowFrame(std::vector<uint8_t>{1, 2, 3}); }, true, 1, 0x202020},
      {"the first frame after the blank", [&] { pane.ShowFrame(frame(8, 6, 0x0000FF)); }, true, 1, 0xFF0000},
      {"the pane hidden", [&] { pane.SetVisible(false); }, true, 1, 0x00FF00},
      {"a frame of the hidden pane", [&] { pane.ShowFrame(frame(8, 6, 0x00FF00)); }, false, 0, 0x00FF00},
      {"the pane shown again", [&] { pane.SetVisible(true); }, true, 1, 0x00FF00},
  };
  for (const Case& c : cases) {
    const int before = scenes;
    const DisplayBackend::Pixels old = Read(*f);
    c.change();
    EXPECT_EQ(display->Present(), c.drawn) << c.label;
    EXPECT_EQ(scenes - before, c.scene ? 1 : 0) << c.label;
    const DisplayBackend::Pixels px = Read(*f);
    EXPECT_EQ(px.At(680, 70), c.inPane) << c.label;
    EXPECT_EQ(px.At(705, 65), 0xFFFFFFu) << c.label << ": the box in front of the pane";
    EXPECT_EQ(px.At(630, 70), 0x00FF00u) << c.label << ": the board beside the pane";
    if (!c.scene) {
      int changed = 0;  // nothing outside the pane's place is drawn
      for (int32_t y = 0; y < px.height; ++y)
        for (int32_t x = 0; x < px.width; ++x)
          changed += px.At(x, y) != old.At(x, y) && (x < 640 || x >= 720 || y < 40 || y >= 100);
      EXPECT_EQ(changed, 0) << c.label;
    }
    EXPECT_EQ(display->Present(), 0) << c.label << ": drawn again with nothing new";
  }
}

// The camera's own pane shows each frame at its own size over what lies
// behind it, under what stands in front of it.
TEST_F(SdlDisplayTest, EveryCameraFrameIsShownWholeInItsPaneAndNothingAroundItChanges) {
  VideoCapture camera{f->Board, u"Camera", {100, 300, 160, 120}};  // the window's 140,320 .. 300,440
  PictureBox over{f->Board, u"Over", {110, 310, 10, 10}};           // in front: 150,330 .. 160,340
  over.style.backColor = 0xFFFFFF;
  over.ZOrder(0);
  ASSERT_TRUE(LoadResourcePicture(desktop.resources, 7, u"GIF", f->Back));  // behind the camera
  f->Back.Move(90, 290, 200, 140);
  display->SetHostPainter(ControlKind::VideoCapture, VideoControlFrame);
  camera.SetCamera(VideoCameraNamed("model"));
  camera.OpenDevice();
  ASSERT_EQ(camera.StartCapture(), kCaptureStarted);
  loop.RunFor(kCaptureIntervalMs);
  ASSERT_EQ(camera.FramesCaptured(), 1u);
  display->Present();
  for (int n = 0; n < 3; ++n) {
    const DisplayBackend::Pixels before = Read(*f);
    loop.RunFor(kCaptureIntervalMs);
    display->Present();
    const DisplayBackend::Pixels px = Read(*f);
    const Picture& frame = camera.Frame();
    int wrong = 0, changedAround = 0;
    for (int32_t y = 0; y < px.height; ++y)
      for (int32_t x = 0; x < px.width; ++x) {
        const bool inFront = x >= 150 && x < 160 && y >= 330 && y < 340;
        const bool inPane = x >= 140 && x < 300 && y >= 320 && y < 440;
        if (inPane && !inFront)
          wrong += px.At(x, y) != ResolveColour(frame.Pixel(x - 140, y - 320));
        else
          changedAround += px.At(x, y) != before.At(x, y);
      }
    EXPECT_EQ(wrong, 0) << "frame " << camera.FramesCaptured();
    EXPECT_EQ(changedAround, 0) << "frame " << camera.FramesCaptured();
    EXPECT_EQ(px.At(155, 335), 0xFFFFFFu) << "frame " << camera.FramesCaptured();
  }
  camera.StopCapture();
}

// A frame of its own pixels, at its own size, is drawn pixel for pixel
// inside what clips it (here a panel it overhangs, within its border), and a see-through pixel
// in it shows what lies behind.
TEST_F(SdlDisplayTest, AFramesOwnPixelsAreDrawnExactlyInsideTheirClipAndSeeThroughShowsBehind) {
  f->Panel.style.backColor = 0xFFFFFF;  // the window's 540,120 .. 740,270
  VideoDisplay pane{f->Panel, u"Pane", {150 * 15, 100 * 15, 80 * 15, 60 * 15}};  // 690,220 .. 770,280
  std::vector<Colour> pixels(80 * 60);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 80; ++x) pixels[static_cast<size_t>(y) * 80 + x] = 0x400000u | (y * 4) << 8 | x * 3;
  bool seeThrough = false;
  display->SetHostPainter(ControlKind::VideoDisplay, [&](const Control&) {
    std::vector<Colour> shown = pixels;
    if (seeThrough)
      for (int32_t y = 0; y < 60; ++y) shown[static_cast<size_t>(y) * 80] = Picture::kSeeThrough;
    return std::optional<Picture>{Picture::WithPixels(80, 60, std::move(shown))};
  });
  for (bool through : {false, true}) {
    seeThrough = through;
    pane.SetVisible(false);
    display->Present();
    pane.SetVisible(true);
    display->Present();
    const DisplayBackend::Pixels px = Read(*f);
    int wrong = 0;
    for (int32_t y = 215; y < 285; ++y)
      for (int32_t x = 685; x < 775; ++x) {
        const bool inPanel = x >= 540 && x < 740 && y >= 120 && y < 270;
        const bool inside = x < 739 && y < 269;  // within the panel's border
        const bool inPane = x >= 690 && y >= 220 && x < 770 && y < 280;
        // The panel, its border, or the board around it.
        uint32_t want = !inPanel ? 0x00FF00u : inside ? 0xFFFFFFu : 0x696969u;
        if (inPanel && inside && inPane && !(through && x == 690))
          want = ResolveColour(pixels[static_cast<size_t>(y - 220) * 80 + static_cast<size_t>(x - 690)]);
        wrong += px.At(x, y) != want;
      }
    EXPECT_EQ(wrong, 0) << (through ? "with see-through pixels" : "opaque");
  }
}

TEST_F(SdlDisplayTest, AMovedPictureLeavesItsOldPlaceRedrawnFromWhatLiesBehind) {
  ASSERT_TRUE(LoadResourcePicture(desktop.resources, 7, u"GIF", f->Front));  // 50 x 50 px at 160,130
  display->Present();
  EXPECT_EQ(Read(*f).At(170, 170), 0xFF0000u);
  f->Front.Move(400, 300);  // board pixels: the window's 440,320
  EXPECT_EQ(display->Present(), 1);
  DisplayBackend::Pixels px = Read(*f);
  EXPECT_EQ(px.At(170, 170), 0x00FF00u);
  EXPECT_EQ(px.At(450, 360), 0xFF0000u);
  EXPECT_EQ(px.At(480, 360), 0x0000FFu);
}

TEST_F(SdlDisplayTest, MouseInputReachesTheControlUnderThePointerAsTheModelsEvents) {
  display->Present();
  Uint32 id = SdlId(*f);
  ASSERT_NE(id, 0u);
  // Cards(0) at board 10,400 (window 50,420), 90 x 120 px.
  f->Cards(0).SetVisible(true);
  PushButton(id, true, 60, 430, SDL_BUTTON_RIGHT);
  PushButton(id, false, 60, 430, SDL_BUTTON_RIGHT);
  // Front (window 160,130) stands above Back.
  PushButton(id, true, 170, 140);
  PushButton(id, false, 170, 140);
  // The window's own surface.
  PushButton(id, true, 5, 5);
  PushButton(id, false, 5, 5);
  display->PumpInput();
  EXPECT_EQ(log, (std::vector<std::string>{"Cards_MouseDown 0 b2 150,150", "Cards_Click 0", "Front_Click",
                                           "Form_MouseDown b1 75,75", "Form_Click"}));

  // Pressed on Front, released outside it: the press's control takes the
  // release, and no click follows.
  log.clear();
  PushButton(id, true, 170, 140);
  PushButton(id, false, 600, 500);
  display->PumpInput();
  EXPECT_TRUE(log.empty()) << log[0];
}

TEST_F(SdlDisplayTest, KeysGoThroughTheKeyRoutingAndTypedChineseReachesTheFocusedBox) {
  display->Present();
  Uint32 id = SdlId(*f);
  ASSERT_NE(id, 0u);
  PushKey(id, SDLK_F1);
  PushKey(id, SDLK_ESCAPE);
  display->PumpInput();
  EXPECT_EQ(log, (std::vector<std::string>{"Form_KeyDown 112", "Form_KeyDown 27", "Form_KeyPress 27"}));

  desktop.SetFocus(f->Input);
  log.clear();
  PushKey(id, SDLK_c);
  PushText(id, "c你好");
  PushKey(id, SDLK_BACKSPACE);
  display->PumpInput();
  EXPECT_EQ(f->Input.Text(), u"c你");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Input_KeyDown 67");
  EXPECT_EQ(log[1], "Input_KeyPress 99");
  // The caret of the focused box is drawn.
  EXPECT_EQ(display->Present(), 1);
}

TEST_F(SdlDisplayTest, APictureThatDoesNotDecodeIsDrawnEmpty) {
  std::vector<uint8_t> broken(kHalvesGif.begin(), kHalvesGif.begin() + 33);  // the header and no image
  desktop.resources.AddData(u"GIF", 8, broken);
  ASSERT_TRUE(LoadResourcePicture(desktop.resources, 8, u"GIF", f->Back));
  EXPECT_EQ(display->Present(), 1);
  EXPECT_EQ(Read(*f).At(200, 200), 0x00FF00u);  // the board behind it
}

TEST_F(SdlDisplayTest, WithoutItsFontTheDisplayDrawsNoTextsAndGoesOn) {
  display->Detach();
  display.reset();
  setenv("QUONVALE_FONT", "/nonexistent/font.ttc", 1);
  display = OpenSdlDisplay(DecodeGifFirstFrame);
  unsetenv("QUONVALE_FONT");
  ASSERT_TRUE(display);
  display->Attach(desktop);
  f->Note.SetCaption(u"地主");
  f->Note.SetBackColor(0xFFFFFF);
  f->Note.Move(20, 10, 60, 30);
  EXPECT_EQ(display->Present(), 1);
  EXPECT_EQ(Read(*f).At(90, 45), 0xFFFFFFu);
}

TEST_F(SdlDisplayTest, AVeryLongTextIsDrawnCutAndNothingElseChanges) {
  f->Note.SetCaption(std::u16string(200000, u'字'));
  f->Note.SetBackColor(0xFFFFFF);
  f->Input.SetMultiLine(true);
  f->Input.SetText(std::u16string(100000, u'a') + u"\r\n" + std::u16string(100000, u'b'));
  desktop.SetFocus(f->Input);
  EXPECT_EQ(display->Present(), 1);
  // Note stands at the window's 190,140 .. 290,180: its back or its text.
  EXPECT_NE(Read(*f).At(285, 178), 0x00FF00u);
}

TEST_F(SdlDisplayTest, TheScreenIsReportedAndAnOversizedWindowIsClipped) {
  ScreenInfo s = display->Screen();
  EXPECT_GT(s.widthPx, 0);
  EXPECT_GT(s.heightPx, 0);
  f->Move(0, 0, 1.0e8f, 1.0e8f);
  display->Present();
  DisplayBackend::Pixels px = Read(*f);
  EXPECT_EQ(px.width, kMaxDisplayExtent);
  EXPECT_EQ(px.height, kMaxDisplayExtent);
}

TEST_F(SdlDisplayTest, WhatTheWindowManagerDoesReachesTheModelAndTheDisplaysOwnRequestsDoNot) {
  f->Move(600, 300, f->Width(), f->Height());
  display->Present();
  Uint32 id = SdlId(*f);
  ASSERT_NE(id, 0u);
  struct Case {
    const char* label;
    Uint8 event;
    int x, y;
    int16_t state;
    float left, top;
    std::vector<std::string> log;
  };
  // The form stands at 40,20 pixels (600,300 twips) as the display placed it.
  const Case cases[] = {
      {"the display's own placing comes back", SDL_WINDOWEVENT_MOVED, 40, 20, vbNormal, 600, 300, {}},
      {"moved by the window manager", SDL_WINDOWEVENT_MOVED, 100, 50, vbNormal, 1500, 750, {}},
      {"minimised by it", SDL_WINDOWEVENT_MINIMIZED, 0, 0, vbMinimized, 1500, 750, {"Form_Resize 1"}},
      {"a second report changes nothing", SDL_WINDOWEVENT_MINIMIZED, 0, 0, vbMinimized, 1500, 750, {}},
      {"restored by it", SDL_WINDOWEVENT_RESTORED, 0, 0, vbNormal, 1500, 750, {"Form_Resize 0"}},
      {"closed by it", SDL_WINDOWEVENT_CLOSE, 0, 0, vbNormal, 1500, 750, {"Form_Unload"}},
  };
  const int32_t h = f->hWnd();
  for (const Case& c : cases) {
    log.clear();
    PushWindowEvent(id, c.event, c.x, c.y);
    display->PumpInput();
    EXPECT_EQ(log, c.log) << c.label;
    if (c.event == SDL_WINDOWEVENT_CLOSE) break;  // the form is gone
    EXPECT_EQ(f->WindowState(), c.state) << c.label;
    EXPECT_FLOAT_EQ(f->Left(), c.left) << c.label;
    EXPECT_FLOAT_EQ(f->Top(), c.top) << c.label;
    display->Present();
  }
  EXPECT_EQ(desktop.Find(h), nullptr);
}

TEST_F(SdlDisplayTest, AMessageBoxIsAWindowThatTakesTheKeysAndRunsTheLoopNestedUntilAnswered) {
  MessageBoxes boxes;
  boxes.ShowOn(&desktop);
  struct Case {
    const char* label;
    int style;
    SDL_Keycode key;
    int answer;
  };
  const Case cases[] = {
      {"Enter takes the first button", vbOKCancel, SDLK_RETURN, vbOK},
      {"Esc takes cancel", vbYesNoCancel, SDLK_ESCAPE, vbCancel},
      {"Esc on a box with OK only is OK", vbOKOnly, SDLK_ESCAPE, vbOK},
  };
  for (const Case& c : cases) {
    bool shownOnScreen = false;
    // The key arrives once the box is on the screen; the table behind it
    // gets nothing.
    loop.Post([&] {
      display->Present();
      for (Window* w : desktop.Windows())
        if (w->Name() == u"MsgBox") shownOnScreen = display->ReadWindow(w->hWnd()).has_value();
      PushKey(0, c.key);
    });
    log.clear();
    EXPECT_EQ(boxes.MsgBox(u"牌桌已关闭", c.style, u"警告"), c.answer) << c.label;
    EXPECT_TRUE(shownOnScreen) << c.label;
    EXPECT_TRUE(log.empty()) << c.label << ": " << log[0];
    for (Window* w : desktop.Windows()) EXPECT_NE(w->Name(), u"MsgBox") << c.label;
  }
  ASSERT_EQ(boxes.Shown().size(), 3u);
  EXPECT_EQ(boxes.Shown()[1].answer, vbCancel);
}

}  // namespace
}  // namespace qv::test
