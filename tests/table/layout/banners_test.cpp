// The banner panes' events on the laid-out table: placed over their frames
// when a document completes, hidden for good after a navigation error, the
// banners' documents bound to sinks that keep the context menu away.
#include "table/layout/banners.h"

#include <gtest/gtest.h>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/ui/web_browser.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv {
namespace {

struct Banners : ::testing::Test {
  Client c;
  MainForm& t = c.forms.MainForm();
  Banners() {
    FillPictureTables(c);
    LayoutSeatArea(c);
    LayoutPlayArea(c);
  }
  void Settle() { c.loop.RunFor(10); }
  // As a successful login leaves the upper banner: navigated, parked
  // outside the table and shown.
  void Park(WebBrowser& pane, const std::u16string& url) {
    pane.Navigate(url);
    pane.SetTop(c.desktop.ScreenHeightTwips());
    pane.SetLeft(c.desktop.ScreenWidthTwips());
    pane.SetVisible(true);
    pane.ZOrder(0);
  }
};

TEST_F(Banners, ACompletedPageComesOverItsFrameAndAFailureHidesThePaneForGood) {
  struct Case {
    const char* label;
    WebBrowser* pane;
    Control* frame;
    bool login;  // navigated by a login (parked and shown) or by the page itself
    bool fails;
    bool visible;
    bool placed;
  } cases[] = {
      {"upper banner loads", &t.WebBrowser1, &t.Bird, true, false, true, true},
      {"upper banner fails", &t.WebBrowser1, &t.Bird, true, true, false, false},
      {"upper banner loads a page after a failure", &t.WebBrowser1, &t.Bird, false, false, false, false},
      {"upper banner after a later login", &t.WebBrowser1, &t.Bird, true, false, true, false},
      {"advertisement loads", &t.WebBrowser2, &t.imgAd2, true, false, true, true},
      {"advertisement fails", &t.WebBrowser2, &t.imgAd2, true, true, false, false},
      {"advertisement loads a page after a failure", &t.WebBrowser2, &t.imgAd2, false, false, false, false},
  };
  for (const Case& k : cases) {
    const std::u16string url = k.fails ? u"http://ads.example/missing" : u"http://ads.example/page";
    k.pane->Script(url, {k.fails, -2146697211, 2, true});
    if (k.login)
      Park(*k.pane, url);
    else
      k.pane->Navigate(url);
    const float parkedTop = k.pane->Top();
    Settle();
    EXPECT_EQ(k.pane->Visible(), k.visible) << k.label;
    if (k.placed) {
      EXPECT_EQ(k.pane->Top(), k.frame->Top()) << k.label;
      EXPECT_EQ(k.pane->Left(), k.frame->Left()) << k.label;
      EXPECT_EQ(k.pane->ZPosition(), 0) << k.label;
    } else {
      EXPECT_EQ(k.pane->Top(), parkedTop) << k.label;
    }
  }
  EXPECT_TRUE(c.layout.g_vBanner1Failed);
  EXPECT_EQ(c.layout.g_bBanner2Failed, -1);
}

TEST_F(Banners, TheBannersDocumentsShowNoContextMenu) {
  t.WebBrowser1.Navigate(u"http://ads.example/top");
  t.WebBrowser2.Navigate(u"http://ads.example/ad/adskelv.php");
  Settle();
  ASSERT_TRUE(t.WebBrowser1.Document());
  ASSERT_TRUE(t.WebBrowser2.Document());
  EXPECT_FALSE(t.WebBrowser1.Document()->RightClick());
  EXPECT_FALSE(t.WebBrowser2.Document()->RightClick());
  EXPECT_EQ(c.banners.M_Dom_1, t.WebBrowser1.Document());
  EXPECT_EQ(c.banners.M_Dom_2, t.WebBrowser2.Document());
  // A new page is bound in place of the old one.
  std::shared_ptr<HtmlDocument> old = t.WebBrowser2.Document();
  t.WebBrowser2.Navigate(u"http://ads.example/next");
  Settle();
  EXPECT_TRUE(old->RightClick());
  EXPECT_FALSE(t.WebBrowser2.Document()->RightClick());
  // A document that is not HTML binds nothing.
  t.WebBrowser1.Script(u"http://ads.example/a.gif", {false, 0, 1, false});
  t.WebBrowser1.Navigate(u"http://ads.example/a.gif");
  Settle();
  EXPECT_EQ(c.banners.M_Dom_1, nullptr);
  EXPECT_TRUE(t.WebBrowser1.Document()->RightClick());
}

TEST_F(Banners, TheSeatChangePageBindsTheAdvertisementAgainAndChangesNothingVisible) {
  t.WebBrowser2.Navigate(u"http://ads.example/ad/adskelv.php");
  Settle();
  c.banners.M_Dom_2->oncontextmenu = nullptr;
  c.banners.M_Dom_2.reset();
  t.WebBrowser3.Move(100, 200, 300, 400);
  t.WebBrowser3.SetVisible(true);
  const float before[3][3] = {{t.WebBrowser1.Left(), t.WebBrowser1.Top(), float(t.WebBrowser1.Visible())},
                              {t.WebBrowser2.Left(), t.WebBrowser2.Top(), float(t.WebBrowser2.Visible())},
                              {t.WebBrowser3.Left(), t.WebBrowser3.Top(), float(t.WebBrowser3.Visible())}};
  t.WebBrowser3.Navigate(u"http://ads.example/top.gamead");
  Settle();
  EXPECT_EQ(c.banners.M_Dom_2, t.WebBrowser2.Document());
  EXPECT_FALSE(t.WebBrowser2.Document()->RightClick());
  EXPECT_TRUE(t.WebBrowser3.Document()->RightClick());  // its own document has no sink
  const WebBrowser* panes[3] = {&t.WebBrowser1, &t.WebBrowser2, &t.WebBrowser3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(panes[i]->Left(), before[i][0]) << i;
    EXPECT_EQ(panes[i]->Top(), before[i][1]) << i;
    EXPECT_EQ(float(panes[i]->Visible()), before[i][2]) << i;
  }
  // Its own failure hides it.
  t.WebBrowser3.Navigate(u"");
  Settle();
  EXPECT_FALSE(t.WebBrowser3.Visible());
  EXPECT_FALSE(c.layout.g_vBanner1Failed);
  EXPECT_EQ(c.layout.g_bBanner2Failed, 0);
}

}  // namespace
}  // namespace qv
