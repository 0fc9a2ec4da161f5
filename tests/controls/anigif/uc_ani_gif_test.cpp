// The animated picture control on the virtual clock: frame timing, loops,
// actions, the delayed build, properties, the saved properties, remote loads
// and the table's four instances.
#include "controls/anigif/uc_ani_gif.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "core/waits.h"
#include "gif_fixtures.h"
#include "platform/loop/event_loop.h"
#include "platform/ui/ui_window.h"

namespace qv::test {
namespace {

struct AniForm : Window {
  explicit AniForm(Desktop& d) : Window(d, u"AniForm") {
    Move(0, 0, 15000, 12000);
    Board.SetScaleMode(vbPixels);
  }
  PictureBox Board{*this, u"Board", {0, 0, 12000, 9000}};
};

// Three frames of 10 × 8 with the given delays (hundredths of a second).
std::vector<uint8_t> Frames(std::vector<int> delays, int loops = -1) {
  WGif g;
  g.globalTable = Ramp(8, 2);
  g.loops = loops;
  for (size_t i = 0; i < delays.size(); ++i) {
    WFrame f;
    f.width = 10;
    f.height = 8;
    f.pixels = Noise(10, 8, 8, static_cast<uint32_t>(i + 1));
    f.gce = true;
    f.delay = delays[i];
    g.frames.push_back(f);
  }
  return WriteGif(g);
}

struct Paint {
  int64_t ms;
  int32_t frame;
  bool operator==(const Paint&) const = default;
};

struct Fixture : ::testing::Test {
  EventLoop loop{Clock::Virtual()};
  Desktop desktop{loop};
  AniForm* form = nullptr;
  std::unique_ptr<ucAniGIF> gif;
  std::vector<Paint> paints;
  int ended = 0;
  int64_t t0 = 0;

  void SetUp() override {
    form = static_cast<AniForm*>(&desktop.Load(std::make_unique<AniForm>(desktop)));
    form->Show();
    gif = Make(form->Board);
    t0 = loop.NowMicros();
  }
  std::unique_ptr<ucAniGIF> Make(Container& where) {
    auto g = std::make_unique<ucAniGIF>(where, u"Gif", Geometry{0, 0, 50, 40});
    g->paintBackground = [this, g = g.get()](RgbSurface& s) {
      for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) s.Row(y)[x] = Checker(x, y);
      paints.push_back({(loop.NowMicros() - t0) / 1000, g->CurrentFrame()});
    };
    g->events.AnimationEnded = [this] { ++ended; };
    return g;
  }
  std::vector<int32_t> FramesShown() const {
    std::vector<int32_t> v;
    for (const auto& p : paints) v.push_back(p.frame);
    return v;
  }
  void Run(int64_t ms) { loop.RunFor(ms); }
};

TEST_F(Fixture, FramesShowForTheirDelaysButAtLeastMinFrameDelay) {
  gif->SetDelayAnimation(0);
  gif->SetMinFrameDelay(50);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 3, 20})));
  Run(660);
  EXPECT_EQ(paints, (std::vector<Paint>{{50, 2}, {100, 3}, {300, 1}, {350, 2}, {400, 3}, {600, 1}, {650, 2}}));
}

// An animation that cannot be seen moves on without painting; the frame on
// show is painted when the screen asks for it, or when the control itself is
// shown again, and the paints resume once it can be seen.
TEST_F(Fixture, AnAnimationOutOfSightPaintsOnlyWhenAskedOrShown) {
  struct Case {
    const char* label;
    std::function<void(ucAniGIF&)> hide, show;
  };
  const Case cases[] = {
      {"the window hidden", [&](ucAniGIF&) { form->Hide(); }, [&](ucAniGIF&) { form->Show(); }},
      {"the window minimised", [&](ucAniGIF&) { form->SetWindowState(vbMinimized); },
       [&](ucAniGIF&) { form->SetWindowState(vbNormal); }},
      {"the board hidden", [&](ucAniGIF&) { form->Board.SetVisible(false); },
       [&](ucAniGIF&) { form->Board.SetVisible(true); }},
      {"the control loaded hidden", [&](ucAniGIF& g) { g.SetVisible(false); }, [&](ucAniGIF& g) { g.SetVisible(true); }},
  };
  for (const Case& c : cases) {
    auto g = Make(form->Board);
    g->SetDelayAnimation(0);
    c.hide(*g);
    ASSERT_TRUE(g->LoadAnimatedGIF_Array(Frames({5, 5, 5, 5, 5})));
    paints.clear();
    Run(120);
    EXPECT_TRUE(paints.empty()) << c.label;
    const int32_t frame = g->CurrentFrame();
    EXPECT_EQ(frame, 3) << c.label << ": the frames move on";
    EXPECT_TRUE(g->PaintPending()) << c.label;
    if (c.label == std::string("the control loaded hidden")) {
      c.show(*g);
      EXPECT_EQ(FramesShown(), (std::vector<int32_t>{frame})) << c.label << ": shown, it paints its frame";
    } else {
      EXPECT_TRUE(AnimatedFrame(*g)) << c.label;
      EXPECT_EQ(FramesShown(), (std::vector<int32_t>{frame})) << c.label << ": the screen's ask paints the frame";
      EXPECT_FALSE(g->PaintPending()) << c.label;
      c.show(*g);
    }
    Run(100);
    EXPECT_EQ(FramesShown(), (std::vector<int32_t>{frame, 4, 5})) << c.label << ": seen again, it paints";
    g.reset();
    form->Show();
    form->SetWindowState(vbNormal);
    form->Board.SetVisible(true);
  }
}

TEST_F(Fixture, LoopsTwoShowsEveryFrameTwiceThenBlanksAndEndsOnce) {
  gif->SetDelayAnimation(0);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0, 0}, 0)));
  gif->SetLoops(2);
  EXPECT_EQ(gif->LoopsRemaining(), 2);
  gif->Refresh();
  Run(250);
  EXPECT_EQ(gif->LoopsRemaining(), 1);
  Run(2000);
  EXPECT_EQ(FramesShown(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 0}));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(gif->CurrentFrame(), 0);
  EXPECT_EQ(gif->LoopsRemaining(), -1);
  // Blank until a new load: the actions see nothing.
  gif->SetAction(1);
  gif->SetAction(4);
  Run(500);
  EXPECT_EQ(paints.size(), 7u);
  EXPECT_FALSE(gif->TimerArmed());
}

TEST_F(Fixture, TheFileLoopCountAndAWideCounter) {
  // 40,000 passes would overflow a 16-bit counter.
  gif->SetDelayAnimation(0);
  gif->SetMinFrameDelay(10);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0}, 40000)));
  EXPECT_EQ(gif->Loops(), 40000);
  Run(40000LL * 2 * 10 - 5);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(gif->LoopsRemaining(), 1);
  Run(100);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(gif->CurrentFrame(), 0);
}

TEST_F(Fixture, ASingleFrameNeverArmsTheTimer) {
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({5})));
  EXPECT_EQ(FramesShown(), (std::vector<int32_t>{1}));  // painted at once
  EXPECT_FALSE(gif->TimerArmed());
  gif->SetAction(1);
  gif->SetVisible(false);
  gif->SetVisible(true);
  EXPECT_FALSE(gif->TimerArmed());
  EXPECT_EQ(gif->Action(), 0);
  Run(1000);
  EXPECT_EQ(paints.size(), 1u);
}

TEST_F(Fixture, Actions) {
  struct Step {
    std::string label;
    int32_t action;
    int64_t runMs;
    int32_t frame, state;
    bool armed;
  };
  const std::vector<Step> steps = {
      {"loaded: playing", -1, 0, 1, 1, true},
      {"2 pauses", 2, 300, 1, 2, false},
      {"3 shows the next frame, paused", 3, 300, 2, 2, false},
      {"3 again", 3, 0, 3, 2, false},
      {"3 after the last comes frame 1", 3, 0, 1, 2, false},
      {"1 plays from where it stands", 1, 60, 2, 1, true},
      {"1 while playing changes nothing", 1, 0, 2, 1, true},
      {"4 restarts at frame 1", 4, 0, 1, 1, true},
      {"another value does nothing", 9, 0, 1, 1, true},
      {"0 stops and blanks", 0, 300, 0, 0, false},
      {"1 after 0 does nothing", 1, 300, 0, 0, false},
  };
  gif->SetDelayAnimation(0);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0, 0})));
  for (const auto& s : steps) {
    if (s.action >= 0) gif->SetAction(s.action);
    Run(s.runMs);
    EXPECT_EQ(gif->CurrentFrame(), s.frame) << s.label;
    EXPECT_EQ(gif->Action(), s.state) << s.label;
    EXPECT_EQ(gif->TimerArmed(), s.armed) << s.label;
  }
}

TEST_F(Fixture, DelayAnimationModes) {
  struct Case {
    int32_t mode;
    bool builtAtOnce;
    int32_t stateAfterBuild;
    int32_t frameAt100;
  };
  for (const auto& c : std::vector<Case>{{0, true, 1, 3}, {1, false, 1, 2}, {2, false, 0, 1}, {3, false, 0, 1}}) {
    paints.clear();
    gif->SetDelayAnimation(c.mode);
    t0 = loop.NowMicros();
    ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0, 0})));
    EXPECT_EQ(gif->Gif().Frame(3).built, c.builtAtOnce) << "mode " << c.mode;
    Run(25);
    EXPECT_TRUE(gif->Gif().Frame(3).built) << "mode " << c.mode;
    EXPECT_EQ(gif->Action(), c.stateAfterBuild) << "mode " << c.mode;
    Run(80);
    EXPECT_EQ(gif->CurrentFrame(), c.frameAt100) << "mode " << c.mode;
  }
  // Bit 1: the animation starts when asked.
  gif->SetAction(1);
  Run(50);
  EXPECT_EQ(gif->CurrentFrame(), 2);
}

TEST_F(Fixture, APauseDuringTheDelayedBuildBuildsTheFramesAtTheNextStart) {
  struct Case {
    std::string label;
    std::function<void(ucAniGIF&)> pause, start;
  };
  const std::vector<Case> cases = {
      {"Action 2, then Action 1", [](ucAniGIF& g) { g.SetAction(2); }, [](ucAniGIF& g) { g.SetAction(1); }},
      {"Action 2, then Action 4", [](ucAniGIF& g) { g.SetAction(2); }, [](ucAniGIF& g) { g.SetAction(4); }},
      {"Hide, then Show", [](ucAniGIF& g) { g.SetVisible(false); }, [](ucAniGIF& g) { g.SetVisible(true); }},
  };
  const auto bytes = Frames({0, 0, 0});
  GifPicture all;
  ASSERT_EQ(LoadGifPicture(all, bytes), 3);
  for (const auto& c : cases) {
    ASSERT_TRUE(gif->LoadAnimatedGIF_Array(bytes));
    Run(5);
    c.pause(*gif);
    EXPECT_EQ(gif->Action(), 2) << c.label;
    Run(200);
    EXPECT_FALSE(gif->Gif().Frame(2).built) << c.label;
    EXPECT_EQ(gif->CurrentFrame(), 1) << c.label;
    c.start(*gif);
    EXPECT_EQ(gif->Gif().strip.px, all.strip.px) << c.label;
    EXPECT_EQ(gif->Action(), 1) << c.label;
    Run(60);
    EXPECT_EQ(gif->CurrentFrame(), 2) << c.label;
  }
}

TEST_F(Fixture, MirroredDuringTheDelayedBuildShowsTheStoredStyleOnEveryFrame) {
  const auto bytes = Frames({0, 0, 0});
  auto reference = Make(form->Board);
  reference->SetDelayAnimation(0);
  reference->SetMirrored(3);
  ASSERT_TRUE(reference->LoadAnimatedGIF_Array(bytes));
  for (int32_t style : {3, 1}) {
    ASSERT_TRUE(gif->LoadAnimatedGIF_Array(bytes));
    gif->SetMirrored(style);
    EXPECT_EQ(gif->Mirrored(), style + 32);
    Run(25);
    EXPECT_EQ(gif->Mirrored(), style);
    if (style == 1) reference->SetMirrored(1);
    EXPECT_EQ(gif->Gif().strip.px, reference->Gif().strip.px) << "style " << style;
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(gif->Gif().Frame(i).left, reference->Gif().Frame(i).left);
    gif->SetMirrored(0);
  }
}

// The bomb: loaded hidden, run once, shown after a 70 ms wait that lets
// events run; it plays once and ends blank.
TEST_F(Fixture, TheBombPlaysOnceAndEndsBlank) {
  gif->SetStretch(4);
  gif->SetVisible(false);
  gif->SetStretch(1);
  gif->Move(400, 235, 225, 225);
  paints.clear();
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({2, 2, 2}, 0)));
  gif->SetLoops(1);
  gif->ZOrder(0);
  WaitMilliseconds(loop, 70);
  gif->SetVisible(true);
  Run(2000);
  EXPECT_EQ(FramesShown(), (std::vector<int32_t>{2, 3, 0}));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(gif->WidthPx(), 225);
  EXPECT_EQ(gif->HeightPx(), 180);  // 10 × 8 at 22.5
}

TEST_F(Fixture, AnAnimationEndedHandlerMayReloadOrDestroyTheControl) {
  gif->SetDelayAnimation(0);
  gif->events.AnimationEnded = [this] {
    ++ended;
    gif->LoadAnimatedGIF_Array(Frames({0, 0}));
    gif->SetLoops(1);
  };
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0, 0})));
  gif->SetLoops(1);
  Run(1000);
  EXPECT_EQ(ended, 9);  // after 150 ms, then every 100 ms
  gif->events.AnimationEnded = [this] { gif.reset(); };
  Run(200);
  EXPECT_EQ(gif, nullptr);
  Run(200);
}

TEST_F(Fixture, Properties) {
  EXPECT_EQ(gif->LoopsRemaining(), -1);
  EXPECT_TRUE(gif->AnimatedGIF().IsNothing());
  EXPECT_EQ(gif->FrameCount(), 0);
  EXPECT_EQ(gif->Stretch(), 1);
  EXPECT_EQ(gif->DelayAnimation(), 1);
  EXPECT_EQ(gif->MinFrameDelay(), 50);
  struct Case {
    std::string label;
    std::function<void(ucAniGIF&)> put;
    std::function<int64_t(ucAniGIF&)> get;
    int64_t want;
  };
  const std::vector<Case> cases = {
      {"Stretch 7 changes nothing", [](ucAniGIF& g) { g.SetStretch(7); }, [](ucAniGIF& g) { return g.Stretch(); }, 1},
      {"Stretch -1 changes nothing", [](ucAniGIF& g) { g.SetStretch(-1); }, [](ucAniGIF& g) { return g.Stretch(); }, 1},
      {"MinFrameDelay 5 reads 10", [](ucAniGIF& g) { g.SetMinFrameDelay(5); },
       [](ucAniGIF& g) { return g.MinFrameDelay(); }, 10},
      {"MinFrameDelay 40000 reads 32700", [](ucAniGIF& g) { g.SetMinFrameDelay(40000); },
       [](ucAniGIF& g) { return g.MinFrameDelay(); }, 32700},
      {"loops -3 reads 3", [](ucAniGIF& g) { g.SetLoops(-3); }, [](ucAniGIF& g) { return g.Loops(); }, 3},
      {"loops -2^31 reads 2^31 - 1", [](ucAniGIF& g) { g.SetLoops(INT32_MIN); },
       [](ucAniGIF& g) { return g.Loops(); }, INT32_MAX},
      {"Mirrored 4 is ignored", [](ucAniGIF& g) { g.SetMirrored(4); }, [](ucAniGIF& g) { return g.Mirrored(); }, 0},
      {"Mirrored 2 is stored without frames", [](ucAniGIF& g) { g.SetMirrored(2); },
       [](ucAniGIF& g) { return g.Mirrored(); }, 2},
      {"DelayAnimation 4 is ignored", [](ucAniGIF& g) { g.SetDelayAnimation(4); },
       [](ucAniGIF& g) { return g.DelayAnimation(); }, 1},
      {"the hit test takes every point", [](ucAniGIF&) {}, [](ucAniGIF& g) { return g.UserControl_HitTest(1, 1); },
       3},
      {"MouseIcon put empty sets MousePointer to 0",
       [](ucAniGIF& g) {
         g.SetMousePointer(99);
         g.SetMouseIcon(Picture{});
       },
       [](ucAniGIF& g) { return g.MousePointer(); }, 0},
      {"MouseIcon put with a picture keeps MousePointer",
       [](ucAniGIF& g) {
         g.SetMousePointer(99);
         g.SetMouseIcon(Picture::FromResource(7, 32, 32));
       },
       [](ucAniGIF& g) { return g.MousePointer(); }, 99},
  };
  for (const auto& c : cases) {
    c.put(*gif);
    EXPECT_EQ(c.get(*gif), c.want) << c.label;
  }
  // Sizes in the container's units: pixels on the board, twips on the window.
  auto onWindow = Make(*form);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0})));
  ASSERT_TRUE(onWindow->LoadAnimatedGIF_Array(Frames({0, 0})));
  EXPECT_EQ(gif->ActualWidth(), 10);
  EXPECT_EQ(onWindow->ActualWidth(), 150);
  EXPECT_EQ(gif->FrameCount(), 2);
  std::vector<float> at;
  onWindow->on.MouseDown = [&](int16_t, int16_t, float x, float y) { at = {x, y}; };
  onWindow->UserControl_MouseDown(1, 0, 2.5f, 3);
  EXPECT_EQ(at, (std::vector<float>{37, 45}));
}

TEST_F(Fixture, ChangingStretchWhileStoppedRepaintsTheFrameAtTheNewSize) {
  gif->SetStretch(0);
  gif->SetDelayAnimation(0);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0})));
  gif->SetAction(3);
  paints.clear();
  gif->SetStretch(0);
  EXPECT_TRUE(paints.empty());  // the same value: no repaint
  gif->SetStretch(1);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].frame, 2);
  GifPicture p;
  LoadGifPicture(p, Frames({0, 0}));
  Palette pal{};
  std::copy_n(p.m_aColorTables[0].entries.begin(), 8, pal);
  // 10 × 8 at 5 fills the 50 × 40 control: its corner shows frame 2's corner.
  EXPECT_EQ(gif->Surface().At(49, 39), pal[p.strip.At(p.Frame(2).xOffset + 9, 7)]);
  EXPECT_EQ(gif->Action(), 2);
}

TEST_F(Fixture, LoadsThatFailEmptyTheControl) {
  const auto dir = FilesFolder();
  struct Case {
    std::string label;
    std::function<bool(ucAniGIF&)> load;
  };
  const std::vector<Case> cases = {
      {"a missing file", [&](ucAniGIF& g) { return g.LoadAnimatedGIF_File((dir / "missing.gif").u16string()); }},
      {"an empty array", [](ucAniGIF& g) { return g.LoadAnimatedGIF_Array(std::vector<uint8_t>{}); }},
      {"a picture of 0 x 0",
       [](ucAniGIF& g) {
         WGif z;
         z.globalTable = Ramp(2);
         WFrame f;
         f.width = f.height = 0;
         z.frames = {f};
         return g.LoadAnimatedGIF_Array(WriteGif(z));
       }},
      {"putting nothing", [](ucAniGIF& g) {
         g.SetAnimatedGIF(Picture{});
         return g.FrameCount() != 0;
       }}};
  for (const auto& c : cases) {
    // Frames 2..N wait for their build: the GIF bytes are still held.
    ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0, 0})));
    EXPECT_FALSE(c.load(*gif)) << c.label;
    EXPECT_EQ(gif->FrameCount(), 0) << c.label;
    Run(100);
    EXPECT_EQ(gif->FrameCount(), 0) << c.label;
    EXPECT_FALSE(gif->TimerArmed()) << c.label;
  }
  WriteFile(dir / "three.gif", Frames({0, 0, 0}));
  EXPECT_TRUE(gif->LoadAnimatedGIF_File((dir / "three.gif").u16string()));
  EXPECT_EQ(gif->FrameCount(), 3);
}

TEST_F(Fixture, AnimatedGIFGivesTheFrameOnShowAndLoadsFromAPicture) {
  gif->SetDelayAnimation(0);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(Frames({0, 0, 0})));
  gif->SetAction(3);
  Picture p = gif->AnimatedGIF();
  ASSERT_TRUE(p.gifBytes);
  ASSERT_EQ(p.width, 10);
  GifPicture g;
  LoadGifPicture(g, Frames({0, 0, 0}));
  const Rgb c = g.m_aColorTables[0].entries[g.strip.At(g.Frame(2).xOffset + 3, 4)];
  EXPECT_EQ(p.Pixel(3, 4), (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16));
  auto other = Make(form->Board);
  other->SetAnimatedGIF(p);
  EXPECT_EQ(other->FrameCount(), 1);
  std::vector<uint8_t> frame2;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) frame2.push_back(g.strip.At(g.Frame(2).xOffset + x, y));
  EXPECT_EQ(std::vector<uint8_t>(other->Gif().strip.px.begin(), other->Gif().strip.px.end()), frame2);
  other->SetAnimatedGIF(Picture{});
  EXPECT_EQ(other->FrameCount(), 0);
  // A frame without width gives no picture.
  WGif z;
  z.globalTable = Ramp(2);
  WFrame thin;
  thin.width = 0;
  thin.height = 5;
  WFrame wide;
  wide.width = 4;
  wide.height = 4;
  wide.pixels.assign(16, 1);
  z.frames = {thin, wide};
  gif->SetDelayAnimation(0);
  ASSERT_TRUE(gif->LoadAnimatedGIF_Array(WriteGif(z)));
  gif->SetAction(4);
  EXPECT_EQ(gif->CurrentFrame(), 1);
  EXPECT_TRUE(gif->AnimatedGIF().IsNothing());
}

TEST_F(Fixture, SavedPropertiesRoundTrip) {
  gif->SetMinFrameDelay(70);
  gif->SetStretch(3);
  gif->SetLoops(4);
  gif->SetDelayAnimation(2);
  gif->SetMirrored(1);
  gif->SetEnabled(false);
  gif->SetMousePointer(99);
  PropertyBag bag;
  gif->UserControl_WriteProperties(bag);
  auto copy = Make(form->Board);
  copy->UserControl_ReadProperties(bag);
  EXPECT_EQ(copy->MinFrameDelay(), 70);
  EXPECT_EQ(copy->Stretch(), 3);
  EXPECT_EQ(copy->Loops(), 0);  // read only when the saved GIF has frames
  EXPECT_EQ(copy->DelayAnimation(), 2);
  EXPECT_EQ(copy->Mirrored(), 1);
  EXPECT_FALSE(copy->Enabled());
  EXPECT_EQ(copy->MousePointer(), 99);

  struct Case {
    std::string label;
    std::vector<uint8_t> gif;
    int32_t delayLoad;
    int32_t wantDelayLoad, wantLoops, wantFrames;
  };
  for (const auto& c : std::vector<Case>{{"DelayLoad -1 reads 1; Loops read with frames", Frames({0, 0}, 9), -1, 1, 7, 2},
                                         {"no saved Loops: the file's count", Frames({0, 0}, 9), 0, 0, 9, 2},
                                         {"no frames: Loops not read", {1, 2, 3}, 2, 2, 0, 0}}) {
    PropertyBag b;
    b.WriteProperty("GIF", c.gif);
    b.WriteProperty("DelayLoad", c.delayLoad);
    if (c.label.find("no saved") == std::string::npos) b.WriteProperty("Loops", 7);
    auto g = Make(form->Board);
    g->SetLoops(5);
    g->UserControl_ReadProperties(b);
    EXPECT_EQ(g->DelayAnimation(), c.wantDelayLoad) << c.label;
    EXPECT_EQ(g->Loops(), c.wantLoops) << c.label;
    EXPECT_EQ(g->FrameCount(), c.wantFrames) << c.label;
  }
}

TEST_F(Fixture, RemoteLoads) {
  const auto dir = FilesFolder();
  auto gifUpper = Frames({0, 0});
  gifUpper[5] = 'A';  // "GIF89A"
  WriteFile(dir / "upper.gif", gifUpper);
  WriteFile(dir / "short.gif", std::vector<uint8_t>(gifUpper.begin(), gifUpper.begin() + 14));
  WriteFile(dir / "png.gif", std::vector<uint8_t>(40, 0x89));
  std::vector<std::string> log;
  bool cancel = false;
  gif->events.RemoteGifFailed = [&] { log.push_back("failed"); };
  gif->events.RemoteGifLoaded = [&](int32_t w, int32_t h, bool& c) {
    log.push_back("loaded " + std::to_string(w) + "x" + std::to_string(h));
    c = cancel;
  };
  struct Case {
    std::string label;
    std::u16string path;
    bool cancel;
    std::vector<std::string> log;
    int32_t frames;
  };
  const std::u16string d = dir.u16string();
  for (const auto& c : std::vector<Case>{
           {"14 bytes", d + u"/short.gif", false, {"failed"}, 0},
           {"no GIF signature", d + u"/png.gif", false, {"failed"}, 0},
           {"GIF89A passes the check", d + u"/upper.gif", false, {"loaded 0x0"}, 2},
           {"a file: URL", u"file://" + d + u"/upper.gif", false, {"loaded 0x0"}, 2},
           {"Cancel keeps it from loading", d + u"/upper.gif", true, {"loaded 0x0"}, 0},
           {"a missing file", d + u"/missing.gif", false, {"failed"}, 0},
           {"a request that cannot be made", u"http://example.invalid/a.gif", false, {"failed"}, 0},
           {"an empty path does nothing", u"", false, {}, 0},
       }) {
    log.clear();
    cancel = c.cancel;
    gif->SetAnimatedGIF(Picture{});
    gif->LoadAnimatedGIF_Remote(c.path);
    Run(10);
    EXPECT_EQ(log, c.log) << c.label;
    EXPECT_EQ(gif->FrameCount(), c.frames) << c.label;
  }
}

// A window that a designer hosts: its ambient user mode is false, so the
// controls on it are in design mode.
struct DesignForm : AniForm {
  using AniForm::AniForm;
  bool AmbientUserMode() const override { return false; }
};

// Frame 1 of 5 × 4 at (2, 1) and frame 2 of 7 × 6 at (3, 0): a logical
// size of 10 × 6 that mirroring moves the frames in.
std::vector<uint8_t> OffsetFrames() {
  WGif g;
  g.globalTable = Ramp(8, 4);
  WFrame a;
  a.left = 2;
  a.top = 1;
  a.width = 5;
  a.height = 4;
  a.pixels = Noise(5, 4, 8, 1);
  WFrame b;
  b.left = 3;
  b.width = 7;
  b.height = 6;
  b.pixels = Noise(7, 6, 8, 2);
  g.frames = {a, b};
  return WriteGif(g);
}

// '#' where a pixel has the design frame's colour (black), '.' elsewhere.
std::string Ink(const RgbSurface& s, std::vector<std::pair<int32_t, int32_t>> at) {
  std::string out;
  for (auto [x, y] : at) out += x < s.width && y < s.height && s.At(x, y) == 0x000000 ? '#' : '.';
  return out;
}

std::vector<std::pair<int32_t, int32_t>> TopRow(int32_t n) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (int32_t x = 0; x < n; ++x) v.push_back({x, 0});
  return v;
}

// Each branch that a designer's host takes, beside what the running client
// does in the same steps.
TEST(DesignMode, EveryBranchBesideRunMode) {
  EventLoop loop{Clock::Virtual()};
  Desktop desktop{loop};
  AniForm& design = static_cast<AniForm&>(desktop.Load(std::make_unique<DesignForm>(desktop)));
  AniForm& running = static_cast<AniForm&>(desktop.Load(std::make_unique<AniForm>(desktop)));
  design.Show();
  running.Show();
  ASSERT_FALSE(design.AmbientUserMode());
  ASSERT_TRUE(running.AmbientUserMode());
  const auto three = Frames({0, 0, 0});
  const auto missing = (FilesFolder() / "missing.gif").u16string();
  struct Case {
    std::string label;
    // Acts on a fresh 50 × 40 control; `paints` counts its paints.
    std::function<std::string(ucAniGIF&, const int& paints)> run;
    std::string design, running;
  };
  auto str = [](auto... v) {
    std::string out;
    ((out += (out.empty() ? "" : " ") + std::to_string(v)), ...);
    return out;
  };
  const std::vector<Case> cases = {
      {"a load builds frame 1 alone with no composite (strip width, composite, frame 2 built)",
       [&](ucAniGIF& g, const int&) {
         g.SetDelayAnimation(0);
         g.LoadAnimatedGIF_Array(three);
         loop.RunFor(100);
         return str(g.Gif().strip.width, g.Gif().hasComp, g.Gif().Frame(2).built, g.FrameCount());
       },
       "10 0 0 3", "30 1 1 3"},
      {"the load keeps the GIF bytes for the saved property",
       [&](ucAniGIF& g, const int&) {
         g.SetDelayAnimation(0);
         g.LoadAnimatedGIF_Array(three);
         PropertyBag bag;
         g.UserControl_WriteProperties(bag);
         return str(bag.ReadProperty<std::vector<uint8_t>>("GIF", {}) == three);
       },
       "1", "0"},
      {"the build is finished by the load (Mirrored carries no marker)",
       [&](ucAniGIF& g, const int&) {
         g.LoadAnimatedGIF_Array(three);
         return str(g.Mirrored());
       },
       "0", "32"},
      {"no timer: Hide, Show and Action 1 leave frame 1 on show (frame, armed)",
       [&](ucAniGIF& g, const int&) {
         g.SetDelayAnimation(0);
         g.LoadAnimatedGIF_Array(three);
         g.SetVisible(false);
         g.SetVisible(true);
         g.SetAction(1);
         loop.RunFor(120);
         return str(g.CurrentFrame(), g.TimerArmed());
       },
       "1 0", "3 1"},
      {"Action 3 and Action 0 are ignored (frame after each)",
       [&](ucAniGIF& g, const int&) {
         g.SetDelayAnimation(0);
         g.LoadAnimatedGIF_Array(three);
         g.SetAction(3);
         const int32_t after3 = g.CurrentFrame();
         g.SetAction(0);
         return str(after3, g.CurrentFrame(), g.Action());
       },
       "1 1 0", "2 0 0"},
      {"a single frame is not painted by its load (paints)",
       [&](ucAniGIF& g, const int& paints) {
         g.LoadAnimatedGIF_Array(Frames({5}));
         return str(paints);
       },
       "0", "1"},
      {"Mirrored 1 flips frame 1 alone and no composite (left of frames 1 and 2, composite's style)",
       [&](ucAniGIF& g, const int&) {
         g.SetDelayAnimation(0);
         g.LoadAnimatedGIF_Array(OffsetFrames());
         g.SetMirrored(1);
         return str(g.Gif().Frame(1).left, g.Gif().Frame(2).left, g.Gif().compMirror, g.Mirrored());
       },
       "3 3 0 1", "3 0 1 1"},
      {"a style stored before the load mirrors frame 1 as it is built (left, Mirrored)",
       [&](ucAniGIF& g, const int&) {
         g.SetMirrored(1);
         g.LoadAnimatedGIF_Array(OffsetFrames());
         return str(g.Gif().Frame(1).left, g.Mirrored());
       },
       "3 1", "3 33"},
      {"a picture put into AnimatedGIF: the control takes its size, unscaled (w, h, scale, Stretch)",
       [&](ucAniGIF& g, const int&) {
         Picture pic;
         pic.width = 10;
         pic.height = 8;
         pic.gifBytes = std::make_shared<const std::vector<uint8_t>>(three);
         g.SetAnimatedGIF(pic);
         return str(RoundHalfEven(g.WidthPx()), RoundHalfEven(g.HeightPx()), g.Gif().m_sngScaleX,
                    g.Gif().m_sngScaleY, g.Stretch());
       },
       "10 8 1.000000 1.000000 1", "50 40 5.000000 5.000000 1"},
      {"a file that cannot be opened loads the kept bytes again (result, frames)",
       [&](ucAniGIF& g, const int&) {
         g.LoadAnimatedGIF_Array(three);
         const bool ok = g.LoadAnimatedGIF_File(missing);
         return str(ok, g.FrameCount());
       },
       "1 3", "0 0"},
      {"an empty control: a dotted frame along the top, 3 on and 3 off",
       [&](ucAniGIF& g, const int&) {
         g.Refresh();
         return Ink(g.Surface(), TopRow(9));
       },
       "###...###", "........."},
      {"a loaded control: the dotted frame round the picture, none inside",
       [&](ucAniGIF& g, const int&) {
         g.LoadAnimatedGIF_Array(three);
         g.Refresh();
         // Clockwise: the top row's 49 pixels, then the right column from the top.
         return Ink(g.Surface(), {{0, 0}, {3, 0}, {48, 0}, {49, 0}, {49, 2}, {49, 5}, {1, 1}, {25, 20}});
       },
       "#.##.#..", "........"},
  };
  for (const auto& c : cases) {
    for (AniForm* form : {&design, &running}) {
      const bool inDesign = form == &design;
      int paints = 0;
      auto g = std::make_unique<ucAniGIF>(form->Board, u"Gif", Geometry{0, 0, 50, 40});
      g->paintBackground = [&paints](RgbSurface& s) {
        for (int32_t y = 0; y < s.height; ++y)
          for (int32_t x = 0; x < s.width; ++x) s.Row(y)[x] = Checker(x, y);
        ++paints;
      };
      EXPECT_EQ(c.run(*g, paints), inDesign ? c.design : c.running)
          << c.label << (inDesign ? " (design mode)" : " (run mode)");
    }
  }
}

// A designer saves the picture with the window; the running window reads it
// back and plays it.
TEST(DesignMode, TheSavedPictureOfADesignerPlaysInTheRunningWindow) {
  EventLoop loop{Clock::Virtual()};
  Desktop desktop{loop};
  AniForm& design = static_cast<AniForm&>(desktop.Load(std::make_unique<DesignForm>(desktop)));
  AniForm& running = static_cast<AniForm&>(desktop.Load(std::make_unique<AniForm>(desktop)));
  design.Show();
  running.Show();
  ucAniGIF designed(design.Board, u"Gif", Geometry{0, 0, 50, 40});
  ASSERT_TRUE(designed.LoadAnimatedGIF_Array(Frames({0, 0, 0})));
  designed.SetStretch(4);
  PropertyBag bag;
  designed.UserControl_WriteProperties(bag);
  ucAniGIF played(running.Board, u"Gif", Geometry{0, 0, 50, 40});
  played.UserControl_ReadProperties(bag);
  EXPECT_EQ(played.FrameCount(), 3);
  EXPECT_EQ(played.Stretch(), 4);
  loop.RunFor(120);
  EXPECT_EQ(played.CurrentFrame(), 3);
  EXPECT_TRUE(played.TimerArmed());
  // The running control released the bytes once every frame was built.
  PropertyBag again;
  played.UserControl_WriteProperties(again);
  EXPECT_TRUE(again.ReadProperty<std::vector<uint8_t>>("GIF", {}).empty());
}

// The table's four instances with their design values.
TEST(TableAnimations, DesignValuesAndARunTimeWarningMember) {
  Client c;
  MainForm& f = c.forms.MainForm();
  EXPECT_EQ(f.Time_Img.Stretch(), 0);
  EXPECT_FALSE(f.Time_Img.Enabled());
  EXPECT_EQ(f.UcDiZhu.Stretch(), 4);
  EXPECT_EQ(f.bombPlayer.Stretch(), 4);
  EXPECT_EQ(f.Waring(0).Stretch(), 1);
  EXPECT_EQ(f.Waring(0).DelayAnimation(), 1);
  EXPECT_EQ(f.Time_Img.Kind(), ControlKind::AnimatedPicture);
  f.Waring(0).SetMinFrameDelay(80);
  f.Waring(0).SetMirrored(1);
  ucAniGIF& w1 = f.Waring.Load(1);
  EXPECT_EQ(w1.MinFrameDelay(), 80);
  EXPECT_EQ(w1.Mirrored(), 1);
  EXPECT_FALSE(w1.Visible());
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

const int32_t kTableAnimations[] = {196, 197, 198, 852, 853, 854, 855, 856, 857, 858, 859, 896};

std::vector<uint8_t> Resource(Client& c, int32_t id) {
  std::span<const uint8_t> b = c.desktop.resources.Data(u"GIF", id);
  return {b.begin(), b.end()};
}

// The program's own animations, frame for frame against giflib and the
// reference compositor.
TEST(TableAnimations, TheEmbeddedAnimationsMatchGiflibAndTheReference) {
  Client c;
  for (int32_t id : kTableAnimations) {
    const auto bytes = Resource(c, id);
    ASSERT_FALSE(bytes.empty()) << id;
    Slurped s = Slurp(bytes);
    ASSERT_TRUE(s.ok) << id;
    GifPicture p;
    ASSERT_EQ(LoadGifPicture(p, bytes), static_cast<int32_t>(s.frames.size())) << id;
    EXPECT_GT(p.FrameCount(), 1) << id;
    for (size_t i = 0; i < s.frames.size(); ++i) {
      std::vector<uint8_t> strip;
      const GifFrame& f = p.m_aFrames[i];
      for (int y = 0; y < f.height; ++y)
        strip.insert(strip.end(), p.strip.Row(y) + f.xOffset, p.strip.Row(y) + f.xOffset + f.width);
      EXPECT_EQ(strip, s.frames[i].raster) << id << " frame " << i + 1;
      EXPECT_EQ(f.delay, s.frames[i].delay) << id;
    }
    EXPECT_EQ(OurFrames(bytes), ReferenceFrames(s)) << id;
  }
}

// The four instances animate from the real resources as the table uses
// them: the clock and the marker without end, a warning lamp, and the bomb
// once, blank at its end.
TEST(TableAnimations, TheFourInstancesAnimateFromTheResources) {
  Client c;
  MainForm& f = c.forms.MainForm();
  ASSERT_TRUE(f.IsLoaded());
  f.Time_Img.SetVisible(true);
  f.Time_Img.SetLoops(0);
  f.Time_Img.LoadAnimatedGIF_Array(Resource(c, 198));
  f.UcDiZhu.SetVisible(true);
  f.UcDiZhu.SetLoops(0);
  f.UcDiZhu.LoadAnimatedGIF_Array(Resource(c, 197));
  f.Waring(0).LoadAnimatedGIF_Array(Resource(c, 852));
  int ended = 0;
  f.bombPlayer.events.AnimationEnded = [&] { ++ended; };
  f.bombPlayer.SetVisible(false);
  f.bombPlayer.SetStretch(1);
  f.bombPlayer.Move(400, 235, 225, 225);
  f.bombPlayer.LoadAnimatedGIF_Array(Resource(c, 896));
  f.bombPlayer.SetLoops(1);
  WaitMilliseconds(c.loop, 70);
  f.bombPlayer.SetVisible(true);
  std::map<std::string, std::set<int32_t>> seen;
  Timer sampler(c.loop, 10);
  sampler.onTimer = [&] {
    seen["clock"].insert(f.Time_Img.CurrentFrame());
    seen["marker"].insert(f.UcDiZhu.CurrentFrame());
    seen["lamp"].insert(f.Waring(0).CurrentFrame());
    seen["bomb"].insert(f.bombPlayer.CurrentFrame());
  };
  c.loop.RunFor(8000);
  EXPECT_EQ(seen["clock"].size(), static_cast<size_t>(f.Time_Img.FrameCount()));
  EXPECT_EQ(seen["marker"].size(), static_cast<size_t>(f.UcDiZhu.FrameCount()));
  EXPECT_EQ(seen["lamp"].size(), static_cast<size_t>(f.Waring(0).FrameCount()));
  EXPECT_TRUE(f.Time_Img.TimerArmed());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(f.bombPlayer.CurrentFrame(), 0);
  EXPECT_GE(seen["bomb"].size(), 3u);
  EXPECT_FLOAT_EQ(f.bombPlayer.Width(), 225);
  // The table clears them: stopped and empty.
  for (ucAniGIF* g : {&f.Time_Img, &f.UcDiZhu, &f.Waring(0)}) {
    g->ClearAnimatedGIF();
    EXPECT_EQ(g->FrameCount(), 0);
    EXPECT_FALSE(g->TimerArmed());
  }
}

}  // namespace
}  // namespace qv::test
