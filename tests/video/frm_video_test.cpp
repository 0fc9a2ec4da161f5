// The three video windows: sizes, skins, buttons, placement, and who
// opens, hides and unloads them.
#include <gtest/gtest.h>

#include <string>

#include "video/video_fixture.h"
#include "video/video_internal.h"

namespace qv::test {
namespace {

struct Layout {
  int32_t skin;
  float width, height;
  float dLeft, dTop, dWidth, dHeight;
  float bWidth, bHeight, bTop;
  float lefts[3];
};

void ExpectLayout(const frm_Video& w, const Layout& e, const std::string& label) {
  EXPECT_EQ(w.GetPicture().resourceId, e.skin) << label;
  EXPECT_FLOAT_EQ(w.Width(), e.width) << label;
  EXPECT_FLOAT_EQ(w.Height(), e.height) << label;
  EXPECT_FLOAT_EQ(w.vshow1.Left(), e.dLeft) << label;
  EXPECT_FLOAT_EQ(w.vshow1.Top(), e.dTop) << label;
  EXPECT_FLOAT_EQ(w.vshow1.Width(), e.dWidth) << label;
  EXPECT_FLOAT_EQ(w.vshow1.Height(), e.dHeight) << label;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(w.ImgCmd(i).Width(), e.bWidth) << label << " button " << i;
    EXPECT_FLOAT_EQ(w.ImgCmd(i).Height(), e.bHeight) << label << " button " << i;
    EXPECT_FLOAT_EQ(w.ImgCmd(i).Top(), e.bTop) << label << " button " << i;
    EXPECT_FLOAT_EQ(w.ImgCmd(i).Left(), e.lefts[i]) << label << " button " << i;
  }
}

const Layout kFresh = {571, 4140, 3225, 150, 240, 3840, 2880, 225, 240, 0, {3765, 3427.5f, 3090}};
const Layout kSmall = {570, 2625, 2070, 110, 230, 2400, 1800, 150, 160, 30, {2395, 2185, 1975}};
const Layout kLarge = {572, 6510, 5115, 240, 480, 6000, 4500, 337.5f, 360, 80, {6022.5f, 5625, 5227.5f}};
const Layout kBackToNormal = {571, 4140, 3225, 150, 240, 3840, 2880, 225, 240, 0, {3750, 3380, 3000}};

struct VideoWindows : ::testing::Test, VideoTable {
  VideoWindows() { T().Move(0, 0, 15360, 11520); }
};

TEST_F(VideoWindows, TheSizesSkinsAndButtonsAtFullScale) {
  frm_Video& w = c.forms.frm_Local();
  EXPECT_TRUE(w.vshow1.Setting0() && w.vshow1.Setting1());
  ExpectLayout(w, kFresh, "just loaded");
  struct Step {
    const char* label;
    int16_t button;
    const Layout& after;
    int16_t zoom;  // g_iZoomWindow after, -1: unchanged
  } steps[] = {
      {"shrink from normal", 2, kSmall, 0},
      {"shrink at small does nothing", 2, kSmall, -1},
      {"enlarge from small", 1, kBackToNormal, 0},
      {"enlarge from normal", 1, kLarge, 0},
      {"enlarge at large does nothing", 1, kLarge, -1},
      {"shrink from large", 2, kBackToNormal, 0},
  };
  for (const Step& s : steps) {
    c.video.g_iZoomWindow = 9;
    T().Timer_Zoom.SetEnabled(false);
    w.ImgCmd_Click(s.button);
    ExpectLayout(w, s.after, s.label);
    EXPECT_EQ(c.video.g_iZoomWindow, s.zoom == -1 ? 9 : s.zoom) << s.label;
    EXPECT_EQ(T().Timer_Zoom.Enabled(), s.zoom != -1) << s.label;
  }
}

TEST_F(VideoWindows, TheSizeCycleWorksOnTheSmallTable) {
  c.layout.g_dScaleX = c.layout.g_dScaleY = 0.78125f;
  frm_Video& w = c.forms.frm_Remote1();
  EXPECT_EQ(w.m_iSkinOffset, 3);
  EXPECT_EQ(w.GetPicture().resourceId, 574);
  EXPECT_EQ(w.Width(), 3234) << "whole twips";
  EXPECT_EQ(w.Height(), 2520);
  w.ImgCmd_Click(2);
  EXPECT_EQ(w.Width(), 2051);
  EXPECT_EQ(w.GetPicture().resourceId, 573);
  w.ImgCmd_Click(1);
  w.ImgCmd_Click(1);
  EXPECT_EQ(w.Width(), 5086);
  EXPECT_EQ(w.GetPicture().resourceId, 575);
  EXPECT_EQ(c.video.g_iZoomWindow, 1);
  w.ImgCmd_Click(2);
  EXPECT_EQ(w.Width(), 3234);
  EXPECT_FLOAT_EQ(w.ImgCmd(0).Left(), 3750 * 0.78125f);
}

TEST_F(VideoWindows, PlacementByInstanceAndSize) {
  struct Case {
    int pane;
    float normalLeft, normalTop, largeLeft, largeTop;
  } cases[] = {
      {0, 2538, 6451.5f, 768, 5598.6f},
      {1, 2538, 1843.5f, 768, 806.4f},
      {2, 8682, 1843.5f, 8082, 806.4f},
  };
  const int16_t enlargeButton[] = {1, 5, 9};
  for (float dx : {0.0f, 1500.0f}) {
    T().Move(dx, dx * 0.6f, 15360, 11520);
    for (const Case& k : cases) {
      const std::string label = std::to_string(k.pane) + (dx > 0 ? " moved" : "");
      ImCmd_Click(c, enlargeButton[k.pane]);
      frm_Video* w = dynamic_cast<frm_Video*>(c.forms.Loaded(VideoWindowName(k.pane)));
      ASSERT_TRUE(w && w->Visible()) << label;
      EXPECT_TRUE(w->Topmost()) << label;
      EXPECT_NEAR(w->Left(), k.normalLeft + dx, 0.01) << label;
      EXPECT_NEAR(w->Top(), k.normalTop + dx * 0.6f, 0.01) << label;
      EXPECT_EQ(c.video.g_iZoomWindow, k.pane) << label;
      w->ImgCmd_Click(1);
      EXPECT_NEAR(w->Left(), k.largeLeft + dx, 0.01) << label;
      EXPECT_NEAR(w->Top(), k.largeTop + dx * 0.6f, 0.01) << label;
      w->ImgCmd_Click(0);
      EXPECT_FALSE(c.forms.IsLoaded(VideoWindowName(k.pane))) << label;
    }
  }
}

TEST_F(VideoWindows, CloseThenReopenGivesTheNormalSizeAndAHiddenWindowKeepsItsSize) {
  ImCmd_Click(c, 5);
  c.forms.frm_Remote1().ImgCmd_Click(2);  // small
  c.forms.frm_Remote1().ImgCmd_Click(0);  // closed: unloaded
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Remote1"));
  EXPECT_EQ(c.video.g_iZoomWindow, 1) << "closing changes nothing else";
  ImCmd_Click(c, 5);
  EXPECT_EQ(c.forms.frm_Remote1().Width(), 4140);

  // Blocked while small: hidden, kept; the pane's button shows it at its size.
  c.forms.frm_Remote1().ImgCmd_Click(2);
  T().vshow1(1).SetVisible(true);
  ImCmd_Click(c, 4);
  EXPECT_TRUE(c.forms.IsLoaded(u"frm_Remote1"));
  EXPECT_FALSE(c.forms.frm_Remote1().Visible());
  ImCmd_Click(c, 5);
  EXPECT_TRUE(c.forms.frm_Remote1().Visible());
  EXPECT_EQ(c.forms.frm_Remote1().Width(), 2625);
  EXPECT_NEAR(c.forms.frm_Remote1().Left(), (15360 - 2625) / 2.0 - 0.2 * 15360, 0.01)
      << "placed by the small-and-normal formulas";
}

TEST_F(VideoWindows, MinimisingTheTableUnloadsTheShownWindows) {
  ImCmd_Click(c, 1);
  ImCmd_Click(c, 9);
  c.forms.frm_Remote1().Hide();  // loaded, hidden
  T().SetWindowState(vbMinimized);
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Local"));
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Remote2"));
  EXPECT_TRUE(c.forms.IsLoaded(u"frm_Remote1")) << "a hidden one stays";
  T().SetWindowState(vbNormal);
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Local")) << "nothing reopens them";
}

TEST_F(VideoWindows, ALeftPressOnTheSkinMovesTheWindowAndTheTooltipsAreTheOwnWindows) {
  ImCmd_Click(c, 1);
  frm_Video& w = c.forms.frm_Local();
  EXPECT_TRUE(ui.ClickAt(w, 30, 3000, vbRightButton));
  EXPECT_EQ(w.MovesStarted(), 0);
  EXPECT_TRUE(ui.ClickAt(w, 30, 3000));
  EXPECT_EQ(w.MovesStarted(), 1);
  EXPECT_EQ(w.ImgCmd(0).ToolTipText(), u"关闭");
  EXPECT_EQ(w.ImgCmd(1).ToolTipText(), u"放大");
  EXPECT_EQ(w.ImgCmd(2).ToolTipText(), u"缩小");
  EXPECT_EQ(c.forms.frm_Remote2().ImgCmd(0).ToolTipText(), u"");
  // The close button through the mouse.
  EXPECT_TRUE(ui.Click(w.ImgCmd(0)));
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Local"));
}

}  // namespace
}  // namespace qv::test
