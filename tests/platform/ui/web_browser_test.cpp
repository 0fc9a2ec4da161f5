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

// An engine that records what the pane asks of it; the test plays the
// engine's side through the pane's sink.
struct FakeView : WebView {
  WebViewSink* sink = nullptr;
  std::vector<std::u16string> loads;
  std::vector<std::string> input;
  int32_t width = 0, height = 0;
  uint64_t Load(const std::u16string& url) override {
    loads.push_back(url);
    return loads.size();
  }
  void Resize(int32_t w, int32_t h) override { width = w, height = h; }
  std::optional<Picture> Pixels() override { return Picture::WithPixels(width, height, std::vector<Colour>(width * height, 0xFF)); }
  void Pointer(Control::PointerAction a, int16_t button, int16_t, int32_t x, int32_t y, int32_t wheel) override {
    input.push_back("pointer " + std::to_string(static_cast<int>(a)) + " " + std::to_string(button) + " " +
                    std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(wheel));
  }
  void Key(int16_t keyCode, int16_t) override { input.push_back("key " + std::to_string(keyCode)); }
  void Character(char16_t ch) override { input.push_back("char " + TextToUtf8(std::u16string(1, ch))); }
};
struct FakeEngine : WebEngine {
  FakeView* last = nullptr;
  std::unique_ptr<WebView> CreateView(WebViewSink& sink, int32_t w, int32_t h) override {
    auto v = std::make_unique<FakeView>();
    v->sink = &sink;
    v->width = w, v->height = h;
    last = v.get();
    return v;
  }
};

struct EngineBrowser : ::testing::Test, UiFixture {
  FakeEngine engine;
  TestForm& f = (desktop.webEngine = &engine, NewForm());
  WebBrowser pane{f.Board, u"Pane", {0, 0, 300, 60}};  // the board counts pixels
  std::vector<std::string> events;

  EngineBrowser() {
    pane.onDownloadComplete = [this] { events.push_back("download"); };
    pane.onDocumentComplete = [this](const std::u16string& url) { events.push_back("document " + TextToUtf8(url)); };
    pane.onNavigateError = [this](const std::u16string& url, const std::u16string&, int32_t status, bool&) {
      events.push_back("error " + TextToUtf8(url) + " " + std::to_string(status));
    };
  }
  WebViewSink& Sink() { return *engine.last->sink; }
};

TEST_F(EngineBrowser, TheEnginesOutcomesComeThroughTheLoopForTheLatestNavigationOnly) {
  EXPECT_FALSE(pane.CanFocus()) << "no view before the first navigation";
  pane.Navigate(u"http://a/");
  ASSERT_TRUE(engine.last);
  FakeView& view = *engine.last;
  EXPECT_EQ(view.width, 300);
  EXPECT_EQ(view.height, 60);
  EXPECT_EQ(view.loads, std::vector<std::u16string>{u"http://a/"});
  EXPECT_TRUE(pane.Busy());
  // A newer navigation takes over: the older load's report is dropped.
  pane.Navigate(u"http://b/");
  Sink().ViewLoaded(1, 0, true);
  Sink().ViewLoaded(2, 2, true);
  EXPECT_TRUE(events.empty()) << "nothing inside the engine's dispatch";
  loop.RunFor(10);
  EXPECT_EQ(events, (std::vector<std::string>{"download", "document http://b/", "document http://b/",
                                              "document http://b/"}));
  EXPECT_FALSE(pane.Busy());
  // A report after the outcome (the page navigating by itself) raises nothing.
  Sink().ViewFailed(2, 404);
  loop.RunFor(10);
  EXPECT_EQ(events.size(), 4u);
  events.clear();
  pane.Navigate(u"http://c/");
  Sink().ViewFailed(3, 404);
  loop.RunFor(10);
  EXPECT_EQ(events, std::vector<std::string>{"error http://c/ 404"});
  // The pixels follow the pane's size.
  auto pixels = pane.EnginePixels(120, 40);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 120);
  // The engine's process ends: the pane hides, through the loop.
  pane.SetVisible(true);
  Sink().ViewCrashed();
  EXPECT_TRUE(pane.Visible());
  loop.RunFor(10);
  EXPECT_FALSE(pane.Visible());
}

TEST_F(EngineBrowser, APageLoadedByThePaneItselfRaisesTheEventsOfANavigation) {
  pane.Navigate(u"http://a/");
  Sink().ViewLoaded(1, 0, true);
  loop.RunFor(10);
  events.clear();
  // A followed link that loads: its document, with its address.
  Sink().ViewNavigated(2, u"http://a/next");
  EXPECT_TRUE(pane.Busy());
  EXPECT_EQ(pane.LocationURL(), u"http://a/next");
  Sink().ViewLoaded(2, 1, true);
  loop.RunFor(10);
  EXPECT_EQ(events, (std::vector<std::string>{"download", "document http://a/next", "document http://a/next"}));
  EXPECT_EQ(pane.Document()->URL(), u"http://a/next");
  events.clear();
  // A script's navigation that fails, taking over one of the client's still
  // pending: only its error comes.
  pane.Navigate(u"http://b/");
  Sink().ViewNavigated(4, u"http://refused/");
  Sink().ViewLoaded(2, 0, true);  // the client's load (serial 2 of this view)
  Sink().ViewFailed(4, kNavigateErrorCannotConnect);
  loop.RunFor(10);
  EXPECT_EQ(events, std::vector<std::string>{"error http://refused/ " + std::to_string(kNavigateErrorCannotConnect)});
  EXPECT_FALSE(pane.Busy());
}

TEST_F(EngineBrowser, TheMenuAsksTheDocumentAndInputReachesThePage) {
  pane.Navigate(u"http://a/");
  EXPECT_TRUE(Sink().ViewContextMenu()) << "no document yet";
  Sink().ViewLoaded(1, 0, true);
  loop.RunFor(10);
  pane.Document()->oncontextmenu = [] { return false; };
  EXPECT_FALSE(Sink().ViewContextMenu());
  EXPECT_EQ(pane.ContextMenuRequests(), 2);
  EXPECT_EQ(pane.ContextMenusShown(), 1);

  FakeView& view = *engine.last;
  // Keys before the player clicked into the page stay with the window.
  desktop.KeyDown(f, 8, 0);
  desktop.KeyPress(f, 'a');
  EXPECT_TRUE(view.input.empty());
  desktop.MouseMove(pane, 0, 0, 30 * kTwipsPerPixel, 10 * kTwipsPerPixel);
  desktop.MouseDown(pane, vbLeftButton, 0, 31 * kTwipsPerPixel, 11 * kTwipsPerPixel);
  desktop.MouseUp(pane, vbLeftButton, 0, 31 * kTwipsPerPixel, 11 * kTwipsPerPixel);
  desktop.MouseWheel(pane, -1, 0, 31 * kTwipsPerPixel, 11 * kTwipsPerPixel);
  EXPECT_EQ(f.ActiveControl(), &pane);
  desktop.KeyDown(f, 8, 0);     // backspace: a key of its own
  desktop.KeyDown(f, 'A', 0);   // a letter comes as its character
  desktop.KeyPress(f, 'a');
  std::string gbk = TextToGbk(u"中");
  desktop.KeyPress(f, static_cast<int16_t>((static_cast<uint8_t>(gbk[0]) << 8) | static_cast<uint8_t>(gbk[1])));
  EXPECT_EQ(view.input, (std::vector<std::string>{"pointer 1 0 30,10 0", "pointer 0 1 31,11 0", "pointer 2 1 31,11 0",
                                                  "pointer 3 0 31,11 -1", "key 8", "char a", "char 中"}));
}

}  // namespace
}  // namespace qv::test
