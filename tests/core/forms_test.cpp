#include "core/forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "chat/chat_forms.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "game/play_forms.h"
#include "platform/ui/ui_picture.h"
#include "support/print.h"
#include "support/table_driver.h"
#include "table/layout/vos_set.h"
#include "video/frm_video.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

struct Forms : ::testing::Test, TableDriver {};

struct Named {
  const char16_t* name;
  std::function<Window&(qv::Forms&)> get;
};

const Named kWindows[] = {
    {u"MainForm", [](qv::Forms& f) -> Window& { return f.MainForm(); }},
    {u"frmExit", [](qv::Forms& f) -> Window& { return f.frmExit(); }},
    {u"frmOtherExit", [](qv::Forms& f) -> Window& { return f.frmOtherExit(); }},
    {u"frmReconnect", [](qv::Forms& f) -> Window& { return f.frmReconnect(); }},
    {u"frmSelect", [](qv::Forms& f) -> Window& { return f.frmSelect(); }},
    {u"ChuPai", [](qv::Forms& f) -> Window& { return f.ChuPai(); }},
    {u"Score", [](qv::Forms& f) -> Window& { return f.Score(); }},
    {u"Hero", [](qv::Forms& f) -> Window& { return f.Hero(); }},
    {u"Information", [](qv::Forms& f) -> Window& { return f.Information(); }},
    {u"Talk", [](qv::Forms& f) -> Window& { return f.Talk(); }},
    {u"huifu", [](qv::Forms& f) -> Window& { return f.huifu(); }},
    {u"VosSet", [](qv::Forms& f) -> Window& { return f.VosSet(); }},
    {u"FrmDialect", [](qv::Forms& f) -> Window& { return f.FrmDialect(); }},
    {u"frmTiShi", [](qv::Forms& f) -> Window& { return f.frmTiShi(); }},
    {u"frmSpeakBox", [](qv::Forms& f) -> Window& { return f.frmSpeakBox(); }},
    {u"frm_Local", [](qv::Forms& f) -> Window& { return f.frm_Local(); }},
    {u"frm_Remote1", [](qv::Forms& f) -> Window& { return f.frm_Remote1(); }},
    {u"frm_Remote2", [](qv::Forms& f) -> Window& { return f.frm_Remote2(); }},
};

TEST_F(Forms, EveryWindowLoadsHiddenOnFirstReferenceAndAfreshAfterAnUnload) {
  for (const auto& w : kWindows) {
    EXPECT_FALSE(c.forms.IsLoaded(w.name)) << TextToUtf8(w.name);
    Window& first = w.get(c.forms);
    EXPECT_EQ(first.Name(), w.name);
    EXPECT_TRUE(first.IsLoaded());
    // The illegal-play notice shows itself when it loads.
    EXPECT_EQ(first.Visible(), std::u16string_view(w.name) == u"ChuPai") << TextToUtf8(w.name);
    EXPECT_EQ(&w.get(c.forms), &first) << TextToUtf8(w.name);
    int32_t handle = first.hWnd();
    if (std::u16string_view(w.name) == u"MainForm") {
      // The table window's unload ends the process; the window stays.
      EXPECT_THROW(first.Unload(), ProcessEnded);
      continue;
    }
    first.Unload();
    EXPECT_FALSE(c.forms.IsLoaded(w.name)) << TextToUtf8(w.name);
    EXPECT_NE(w.get(c.forms).hWnd(), handle) << TextToUtf8(w.name);
  }
  // Every window is loaded once more now, in the order of the references.
  auto loaded = c.desktop.Windows();
  ASSERT_EQ(loaded.size(), std::size(kWindows));
  for (size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(loaded[i]->Name(), kWindows[i].name);
}

TEST_F(Forms, TheTableControlsAreChildrenOfTheTableSurfaceExceptTheFrameAndTheBackgrounds) {
  MainForm& t = Table();
  EXPECT_EQ(t.Pic1.ScaleMode(), vbPixels);
  EXPECT_EQ(t.ScaleMode(), vbTwips);
  std::vector<std::string> ownChildren;
  for (const Control* ctl : t.Children().BackToFront())
    if (ctl->Index() <= 0) ownChildren.push_back(TextToUtf8(ctl->Name()));
  std::sort(ownChildren.begin(), ownChildren.end());
  EXPECT_THAT(ownChildren, ElementsAre("ImgClose", "ImgIcon", "ImgMin", "LbMove", "Pic1", "Pic2", "Pic3", "Pic4",
                                       "Pic5", "Pic6", "Pic7", "Skin", "lcaption"))
      << DumpTable();
  // The video command buttons sit in the caption strips, four to a strip.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(&t.ImCmd(i).container(), &t.PicLocal(i / 4)) << i;
  EXPECT_EQ(t.ImCmd(0).Left(), 50.0f / 15);
  // Windowed table controls stand above every picture and label.
  EXPECT_LT(t.Chat.ZPosition(), t.Tou(0).ZPosition());
  EXPECT_LT(t.WebBrowser1.ZPosition(), t.Bird.ZPosition());
  EXPECT_LT(t.Sysmsg(1).ZPosition(), t.Bank.ZPosition());
}

TEST_F(Forms, TimersOfAWindowStopWhenItUnloads) {
  frmSpeakBox& bubble = c.forms.frmSpeakBox();
  int ticks = 0;
  bubble.tmrFadeIn.onTimer = [&] { ++ticks; };
  bubble.tmrFadeIn.SetInterval(50);
  bubble.tmrFadeIn.SetEnabled(true);
  ui.Advance(120);
  EXPECT_EQ(ticks, 2);
  bubble.Unload();
  ui.Advance(1000);
  EXPECT_EQ(ticks, 2);
}

TEST_F(Forms, ClicksReachTableButtonsOnlyWhileTheTableAndTheButtonAreShown) {
  MainForm& t = Table();
  std::vector<int> clicked;
  t.AnNiu.on.Click = [&](int16_t i) { clicked.push_back(i); };
  t.AnNiu.Load(8).SetVisible(true);
  EXPECT_FALSE(ui.Click(t.AnNiu(8)));  // the table is not shown yet
  t.Show();
  EXPECT_TRUE(ui.Click(t.AnNiu(8)));
  t.AnNiu(8).SetEnabled(false);
  EXPECT_FALSE(ui.Click(t.AnNiu(8)));
  t.SetWindowState(vbMinimized);
  EXPECT_FALSE(ui.Click(t.AnNiu(0)));
  EXPECT_THAT(clicked, ElementsAre(8));
}

TEST_F(Forms, SpeechBubblesAreFoundByCaptionAndTag) {
  for (char16_t seat : {u'2', u'0'}) {
    auto box = c.forms.NewSpeakBox();
    box->SetTag(std::u16string(1, seat) + u"speak");
    c.desktop.Load(std::move(box));
  }
  Table();
  ASSERT_EQ(c.desktop.FindByCaption(u"speakbox").size(), 2u);
  Window* right = c.desktop.FindByTag(u"2speak");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->Name(), u"frmSpeakBox");
  EXPECT_EQ(c.desktop.FindByTag(u"1speak"), nullptr);
}

TEST_F(Forms, TheStandInResourcesAnswerTheTablesIds) {
  struct Case {
    int id;
    bool exists;
    int width, height;
  };
  const Case cases[] = {
      {18, true, 90, 120},   {353, true, 70, 94},  {150, true, 50, 30}, {180, false, 0, 0},
      {483, false, 0, 0},    {571, true, 276, 215}, {575, true, 339, 266}, {175, true, 62, 26},
      {280, true, 70, 29},   {2, false, 0, 0},
  };
  for (const auto& k : cases) {
    auto p = c.desktop.resources.LoadPicture(u"GIF", k.id);
    ASSERT_EQ(p.has_value(), k.exists) << k.id;
    if (p) {
      EXPECT_EQ(p->width, k.width) << k.id;
      EXPECT_EQ(p->height, k.height) << k.id;
    }
  }
  // An image of the table without stretch takes the loaded picture's size.
  MainForm& t = Table();
  ASSERT_TRUE(LoadResourcePicture(c.desktop.resources, 150, u"GIF", t.AnNiu(0)));
  EXPECT_EQ(t.AnNiu(0).Width(), 50);
  EXPECT_FALSE(LoadResourcePicture(c.desktop.resources, 180, u"GIF", t.AnNiu(0)));
  EXPECT_EQ(t.AnNiu(0).GetPicture().resourceId, 150);
}

}  // namespace
}  // namespace qv::test
