#include "game/panel_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "game/history.h"
#include "support/print.h"
#include "tests/game/table_fixture.h"

namespace qv {
namespace {

TEST(Panels, MinWealthFactor) {
  struct Case {
    std::array<double, 4> factors;
    int32_t least;
  } cases[] = {
      {{0, 3, 2, 0}, 2}, {{0, 0, 0, 0}, 0}, {{5, 0, 0, 0}, 5}, {{-4, 7, 0, 6}, 6}, {{0, 0, 0, 9}, 9},
  };
  for (const Case& k : cases) {
    Client c;
    c.game.g_aWealthFactor = k.factors;
    EXPECT_EQ(MinWealthFactor(c), k.least) << k.factors[0] << k.factors[1] << k.factors[2] << k.factors[3];
  }
}

TEST(Panels, TranslucentOnlyOnNtFiveAndSix) {
  struct Case {
    int32_t platform, major;
    bool translucent;
  } cases[] = {{2, 5, true}, {2, 6, true}, {2, 10, false}, {1, 5, false}};
  for (const Case& k : cases) {
    ClientOptions o;
    o.screen.platformId = k.platform;
    o.screen.majorVersion = k.major;
    o.screen.minorVersion = 1;
    Client c(o);
    for (Window* w : std::initializer_list<Window*>{&c.forms.Score(), &c.forms.Hero(), &c.forms.Information()}) {
      EXPECT_EQ(w->Layered(), k.translucent) << TextToUtf8(w->Name()) << " " << k.platform << "." << k.major;
      EXPECT_EQ(w->Alpha(), k.translucent ? 200 : 255);
    }
    EXPECT_FLOAT_EQ(c.forms.Information().Inf(3).GetFont().size, 12);
    EXPECT_TRUE(c.forms.Information().Inf(3).AutoSize());
  }
}

TEST(Panels, DraggingWithTheLeftButtonOnly) {
  test::GameTable g;
  for (Window* w : std::initializer_list<Window*>{&g.c.forms.Score(), &g.c.forms.Hero()}) {
    w->Show();
    EXPECT_TRUE(g.c.desktop.FormMouseDown(*w, vbRightButton, 0, 150, 150));
    EXPECT_EQ(w->MovesStarted(), 0) << TextToUtf8(w->Name());
    EXPECT_TRUE(g.c.desktop.FormMouseDown(*w, vbLeftButton, 0, 150, 150));
    EXPECT_EQ(w->MovesStarted(), 1) << TextToUtf8(w->Name());
  }
  // The close pictures hide, keeping the window loaded.
  ASSERT_TRUE(g.ui.Click(g.c.forms.Score().Image1(1)));
  EXPECT_FALSE(g.c.forms.Score().Visible());
  ASSERT_TRUE(g.ui.Click(g.c.forms.Hero().Image1));
  EXPECT_FALSE(g.c.forms.Hero().Visible());
  EXPECT_TRUE(g.c.forms.IsLoaded(u"Hero"));
}

TEST(Panels, TheHeroLoadScrollsEachGradeListToItsLastRow) {
  test::GameTable g;
  Hero& h = g.c.forms.Hero();
  const int rows[] = {20, 1, 0};  // Grade(0) .. Grade(2)
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < rows[i]; ++r) h.Grade(i).AddItem(u"       0金币");
  for (int r = 0; r < 7; ++r) h.Num.AddItem(u"        x");
  h.SetWindowState(vbMinimized);
  h.Form_Load();
  // The last row asked for at the top: the list shows its last full page
  // (14 rows of 226 pixels), the last row at the bottom.
  ASSERT_EQ(h.Grade(0).PageRows(), 14);
  EXPECT_EQ(h.Grade(0).TopIndex(), 6) << "the last page";
  EXPECT_EQ(h.Grade(1).TopIndex(), 0);
  EXPECT_EQ(h.Grade(2).TopIndex(), 0) << "a list without rows is left";
  EXPECT_EQ(h.Num.TopIndex(), 0) << "the numbers are not scrolled";
  EXPECT_EQ(h.WindowState(), vbNormal);
}

TEST(Panels, TheHeroListsKeepToOneRow) {
  test::GameTable g;
  Hero& h = g.c.forms.Hero();
  h.Show();
  for (int r = 0; r < 6; ++r) {
    h.Num.AddItem(u"        " + std::u16string(1, static_cast<char16_t>(u'1' + r)));
    for (int i = 0; i < 3; ++i) h.Grade(i).AddItem(u"       0金币");
  }
  h.Grade(2).RemoveItem(5);  // a list that lacks the last row
  ASSERT_TRUE(g.ui.ClickItem(h.Grade(1), 3));
  EXPECT_EQ(h.Num.ListIndex(), 3);
  EXPECT_EQ(h.Grade(0).ListIndex(), 3);
  EXPECT_EQ(h.Grade(2).ListIndex(), 3);
  ASSERT_TRUE(g.ui.ClickItem(h.Num, 5));
  EXPECT_EQ(h.Grade(0).ListIndex(), 5);
  EXPECT_EQ(h.Grade(1).ListIndex(), 5);
  EXPECT_EQ(h.Grade(2).ListIndex(), 3) << "a list without the row takes no selection";
}

TEST(Panels, DoubleClicksShowTheChosenHand) {
  test::GameTable g;
  std::string dir = testing::TempDir() + "panels_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  g.c.process.SetAppPath(dir);
  Score& s = g.c.forms.Score();
  Hero& h = g.c.forms.Hero();
  h.Show();
  for (int hand = 1; hand <= 3; ++hand) {
    g.c.dispatch.g_aSheetPlayers[0][0] = u"hand " + std::u16string(1, static_cast<char16_t>(u'0' + hand));
    s.State(0).Clear();
    s.State(0).AddItem(u"sheet " + std::u16string(1, static_cast<char16_t>(u'0' + hand)));
    SaveRoundSheet(g.c, static_cast<int16_t>(hand));
    h.Num.AddItem(u"        x");
    for (int i = 0; i < 3; ++i) h.Grade(i).AddItem(u"x");
  }
  s.Hide();
  // No row chosen: the window shows as it is.
  ASSERT_TRUE(g.ui.DblClick(h.Num));
  EXPECT_TRUE(s.Visible());
  EXPECT_EQ(s.State(0).Items(), std::vector<std::u16string>{u"sheet 3"});
  s.Hide();
  ASSERT_TRUE(g.ui.DblClickItem(h.Grade(2), 1));
  EXPECT_TRUE(s.Visible());
  EXPECT_EQ(s.ID(0).Caption(), u"hand 2");
  EXPECT_EQ(s.State(0).Items(), std::vector<std::u16string>{u"sheet 2"});
  ASSERT_TRUE(g.ui.DblClickItem(h.Num, 0));
  EXPECT_EQ(s.State(0).Items(), std::vector<std::u16string>{u"sheet 1"});
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace qv
