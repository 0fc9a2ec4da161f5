// The headless web browser: navigations recorded, outcomes delivered later
// through the event loop, a newer navigation cancelling an older one, and
// the documents' context-menu sinks.
#include "platform/ui/web_browser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/gbk.h"
#include "tests/platform/ui/ui_test_form.h"

namespace qv::test {
namespace {

struct Browser : ::testing::Test, UiFixture {
  TestForm& f = NewForm();
  WebBrowser pane{f.Board, u"Pane"};
  std::vector<std::string> events;

  Browser() {
    pane.onDownloadComplete = [this] { events.push_back("download"); };
    pane.onDocumentComplete = [this](const std::u16string& url) { events.push_back("document " + TextToUtf8(url)); };
    pane.onNavigateError = [this](const std::u16string& url, const std::u16string& frame, int32_t status, bool& cancel) {
      events.push_back("error " + TextToUtf8(url) + " [" + TextToUtf8(frame) + "] " + std::to_string(status) +
                       (cancel ? " cancel" : ""));
    };
  }
  void Settle() { loop.RunFor(10); }
};

TEST_F(Browser, OutcomesArriveThroughTheLoopNeverInsideNavigate) {
  struct Case {
    const char* label;
    std::u16string url;
    bool script;
    WebBrowser::Outcome outcome;
    std::vector<std::string> events;
    bool html;
  } cases[] = {
      {"a page", u"http://ads.example/a", false, {}, {"download", "document http://ads.example/a"}, true},
      {"an empty address fails", u"", false, {}, {"error  [] -2146697211"}, false},
      {"a scripted error", u"http://x/y", true, {true, 404, 1, true}, {"error http://x/y [] 404"}, false},
      {"a page with two frames", u"http://x/f", true, {false, 0, 3, true},
       {"download", "document http://x/f", "document http://x/f", "document http://x/f"}, true},
      {"a document that is not HTML", u"http://x/pic.gif", true, {false, 0, 1, false},
       {"download", "document http://x/pic.gif"}, false},
  };
  for (const Case& k : cases) {
    events.clear();
    if (k.script) pane.Script(k.url, k.outcome);
    pane.Navigate(k.url);
    EXPECT_TRUE(events.empty()) << k.label;
    EXPECT_TRUE(pane.Busy()) << k.label;
    EXPECT_EQ(pane.LocationURL(), k.url) << k.label;
    Settle();
    EXPECT_FALSE(pane.Busy()) << k.label;
    EXPECT_EQ(events, k.events) << k.label;
    if (k.events.front() == "download") {
      ASSERT_TRUE(pane.Document()) << k.label;
      EXPECT_EQ(pane.Document()->URL(), k.url) << k.label;
      EXPECT_EQ(pane.Document()->IsHtml(), k.html) << k.label;
    }
  }
  EXPECT_EQ(pane.Navigations().size(), std::size(cases));
}

TEST_F(Browser, ANewerNavigationCancelsTheOneStillPending) {
  pane.Navigate(u"http://x/first");
  pane.Navigate(u"http://x/second");
  Settle();
  EXPECT_EQ(events, (std::vector<std::string>{"download", "document http://x/second"}));
  EXPECT_EQ(pane.Navigations(), (std::vector<std::u16string>{u"http://x/first", u"http://x/second"}));
  // A handler that navigates again takes the rest of the old page's events
  // with it.
  events.clear();
  pane.Script(u"http://x/frames", {false, 0, 4, true});
  pane.onDownloadComplete = [this] {
    events.push_back("download");
    if (pane.LocationURL() == u"http://x/frames") pane.Navigate(u"http://x/other");
  };
  pane.Navigate(u"http://x/frames");
  Settle();
  EXPECT_EQ(events, (std::vector<std::string>{"download", "download", "document http://x/other"}));
}

TEST_F(Browser, AnyAddressIsRecordedAsItIsAndABrowserGoneTakesItsEvents) {
  std::u16string odd;
  for (char16_t ch : {0x01, 0x1F, 0x7F, 0x80, 0xA3, 0xFF, 0x20, 0x22}) odd += ch;
  pane.Navigate(odd);
  Settle();
  EXPECT_EQ(pane.LocationURL(), odd);
  EXPECT_EQ(events.size(), 2u);
  auto gone = std::make_unique<WebBrowser>(f.Board, u"Gone");
  bool raised = false;
  gone->onDownloadComplete = [&] { raised = true; };
  gone->Navigate(u"http://x/");
  gone.reset();
  Settle();
  EXPECT_FALSE(raised);
}

TEST_F(Browser, ASinkThatReturnsFalseKeepsTheMenuAway) {
  pane.Navigate(u"http://x/");
  Settle();
  std::shared_ptr<HtmlDocument> doc = pane.Document();
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->RightClick());
  int asked = 0;
  doc->oncontextmenu = [&] { return ++asked, false; };
  EXPECT_FALSE(doc->RightClick());
  doc->oncontextmenu = [&] { return ++asked, true; };
  EXPECT_TRUE(doc->RightClick());
  EXPECT_EQ(asked, 2);
  HtmlDocument picture(u"http://x/a.gif", false);
  picture.oncontextmenu = [&] { return ++asked, false; };
  EXPECT_TRUE(picture.RightClick());
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace qv::test
