#include "platform/display/display_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/display_backend.h"
#include "tests/platform/ui/ui_test_form.h"

namespace qv::test {
namespace {

struct Scene : ::testing::Test, UiFixture {
  TestForm& f = NewForm();

  // The steps that paint inside `r` (window pixels), of one kind.
  static std::vector<const DrawStep*> StepsAt(const std::vector<DrawStep>& steps, DrawStep::Kind kind,
                                              const RectPx& r) {
    std::vector<const DrawStep*> out;
    for (const DrawStep& s : steps)
      if (s.kind == kind && s.rect == r) out.push_back(&s);
    return out;
  }
  static size_t IndexOf(const std::vector<DrawStep>& steps, const DrawStep* s) {
    return static_cast<size_t>(s - steps.data());
  }
};

TEST_F(Scene, ControlsArePaintedInTheModelsZOrderAtTheirPixelPlaces) {
  f.Back.SetPicture(Picture::FromResource(5, 20, 10));
  f.Front.SetPicture(Picture::FromResource(6, 5, 5));
  std::vector<DrawStep> steps = BuildWindowSteps(f);
  // Board at 40,20; Back at 100,100 px inside it, stretched to 200 x 100.
  auto back = StepsAt(steps, DrawStep::Kind::Picture, {140, 120, 340, 220});
  auto front = StepsAt(steps, DrawStep::Kind::Picture, {160, 130, 210, 180});
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(front.size(), 1u);
  EXPECT_EQ(back[0]->src, (RectPx{0, 0, 20, 10}));
  EXPECT_LT(IndexOf(steps, back[0]), IndexOf(steps, front[0]));

  // ZOrder changes the painting order; a hidden control is not painted.
  f.Back.ZOrder(0);
  steps = BuildWindowSteps(f);
  EXPECT_GT(IndexOf(steps, StepsAt(steps, DrawStep::Kind::Picture, {140, 120, 340, 220})[0]),
            IndexOf(steps, StepsAt(steps, DrawStep::Kind::Picture, {160, 130, 210, 180})[0]));
  f.Front.SetVisible(false);
  EXPECT_TRUE(StepsAt(BuildWindowSteps(f), DrawStep::Kind::Picture, {160, 130, 210, 180}).empty());
}

TEST_F(Scene, APictureBoxClipsItsChildrenAndAnUnstretchedImageKeepsItsPictureSize) {
  // Panel: 500,100 px inside the board, 200 x 150 px; Inner measures twips.
  f.Inner.SetStretch(false);
  f.Inner.SetPicture(Picture::FromResource(9, 400, 400));
  std::vector<DrawStep> steps = BuildWindowSteps(f);
  auto inner = StepsAt(steps, DrawStep::Kind::Picture, {560, 140, 960, 540});
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0]->clip, (RectPx{560, 140, 740, 270}));
}

TEST_F(Scene, OversizedWindowsAndControlsAreClipped) {
  f.Move(0, 0, 1.0e9f, 1.0e9f);
  f.Back.Move(0, 0, 1.0e9f, 1.0e9f);
  std::vector<WindowScene> scene = BuildScene(desktop);
  ASSERT_EQ(scene.size(), 1u);
  EXPECT_EQ(scene[0].bounds.right, kMaxDisplayExtent);
  EXPECT_EQ(scene[0].bounds.bottom, kMaxDisplayExtent);
  for (const DrawStep& s : scene[0].steps) {
    EXPECT_LE(s.clip.right, kMaxDisplayExtent);
    EXPECT_LE(s.clip.bottom, kMaxDisplayExtent);
  }
}

TEST_F(Scene, TextStepsCarryTheCaptionFontColoursAndTheCaretOfTheFocusedBox) {
  f.Note.SetCaption(u"地主");
  f.Note.SetForeColor(0x0000FF);  // red, as the controls keep it
  f.Note.SetAlignment(vbCenter);
  f.Input.SetText(u"你好");
  f.Input.SetSelStart(1);
  desktop.MouseDown(f.Input, vbLeftButton, 0, 10, 10);
  std::vector<DrawStep> steps = BuildWindowSteps(f);
  const DrawStep* note = nullptr;
  const DrawStep* input = nullptr;
  for (const DrawStep& s : steps) {
    if (s.kind != DrawStep::Kind::Text) continue;
    if (s.text == u"地主") note = &s;
    if (s.text == u"你好") input = &s;
  }
  ASSERT_TRUE(note && input);
  EXPECT_EQ(note->colour, 0xFF0000u);
  EXPECT_EQ(note->alignment, vbCenter);
  EXPECT_TRUE(input->caret);
  EXPECT_EQ(input->selStart, 1);
}

TEST_F(Scene, OnlyShownWindowsAppearBackToFrontWithTheirScreenPlace) {
  TestForm& second = NewForm(true, u"Second");
  second.Move(1500, 3000, 4500, 3000);
  desktop.SetWindowPos(second.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  desktop.SetLayeredWindowAttributes(second.hWnd(), 0, 128, LWA_ALPHA);
  std::vector<WindowScene> scene = BuildScene(desktop);
  ASSERT_EQ(scene.size(), 2u);
  EXPECT_EQ(scene[1].hWnd, second.hWnd());
  EXPECT_EQ(scene[1].bounds, (RectPx{100, 200, 400, 400}));
  EXPECT_TRUE(scene[1].topmost);
  f.SetWindowState(vbMinimized);
  second.Hide();
  scene = BuildScene(desktop);
  ASSERT_EQ(scene.size(), 1u);
  EXPECT_TRUE(scene[0].minimised);
  EXPECT_TRUE(scene[0].steps.empty());
}

TEST_F(Scene, HostPlacesShowWhatTheirPainterGives) {
  HostOf<ControlKind::AnimatedPicture> gif{f.Board, u"gif", {10, 10, 30, 20}};
  HostPainters painters;
  painters[ControlKind::AnimatedPicture] = [](const Control&) {
    return Picture::WithPixels(2, 1, {0x0000FF, 0x00FF00});
  };
  std::vector<DrawStep> steps = BuildWindowSteps(f, painters);
  auto shown = StepsAt(steps, DrawStep::Kind::Picture, {50, 30, 52, 31});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0]->picture.HasPixels());
  // Without a painter an animated picture shows nothing of its own.
  EXPECT_TRUE(StepsAt(BuildWindowSteps(f), DrawStep::Kind::Picture, {50, 30, 52, 31}).empty());
}

TEST(DisplayChoice, TheDisplayIsUsedWhenOneIsNamedAndNotSwitchedOff) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* display;
    const char* wayland;
    const char* headless;
    bool want;
  };
  const Case cases[] = {
      {"X display", {}, ":0", nullptr, nullptr, true},
      {"Wayland display", {}, nullptr, "wayland-0", nullptr, true},
      {"no display", {}, nullptr, nullptr, nullptr, false},
      {"empty DISPLAY", {}, "", "", nullptr, false},
      {"--headless", {"--headless"}, ":0", nullptr, nullptr, false},
      {"QUONVALE_HEADLESS=1", {}, ":0", nullptr, "1", false},
      {"QUONVALE_HEADLESS=0", {}, ":0", nullptr, "0", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayWanted(c.args, c.display, c.wayland, c.headless), c.want) << c.label;
}

TEST(DisplayChoice, TheHeadlessSwitchLeavesTheLaunchLine) {
  std::string a0 = "quonvale", a1 = "--headless", a2 = "alice$pw$";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  int argc = 3;
  EXPECT_TRUE(TakeHeadlessSwitch(argc, argv));
  ASSERT_EQ(argc, 2);
  EXPECT_STREQ(argv[1], "alice$pw$");
  EXPECT_FALSE(TakeHeadlessSwitch(argc, argv));
}

TEST(DisplayColours, SystemAndStoredColoursResolveToScreenColours) {
  EXPECT_EQ(ResolveColour(0x0000FF), 0xFF0000u);
  EXPECT_EQ(ResolveColour(0x123456), 0x563412u);
  EXPECT_EQ(ResolveColour(0x8000000F), 0xF0F0F0u);
  EXPECT_EQ(ResolveColour(0x80000012), 0x000000u);
}

}  // namespace
}  // namespace qv::test
