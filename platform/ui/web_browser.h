// The web browser control: the panes of the table that show web pages (the
// banners and the seat-change page).
//
// `Navigate` records the address and cancels any navigation still pending;
// the outcome arrives later through the event loop, never inside `Navigate`:
// DownloadComplete and then DocumentComplete for each document of the page
// (the page and its frames), or NavigateError.
//
// Headless (no engine on the desktop) nothing is fetched or drawn: by
// default a non-empty address completes with one HTML document and an empty
// one fails; tests script the outcome per address (an error, several
// documents, a document that is not HTML).
//
// With a browser engine on the desktop (`Desktop::webEngine`, which a display
// puts there) each pane has a view of its own in the engine: the page is
// fetched and rendered off the screen at the pane's size, the display draws
// the view's pixels in the pane's place, the mouse over the pane and, once
// the player clicked into it, the keys go to the page, and the events come
// from what the engine did. A context menu shows only when the document's
// `oncontextmenu` lets it; a link that asks for a new window goes to the
// desktop's browser; a view whose engine process ends hides. A page the view
// loads by itself (a link followed in the pane, the page's own redirect or
// script navigation) raises the same events as the client's navigations,
// and its address becomes the pane's LocationURL.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_controls.h"

namespace qv {

// A loaded document. An HTML document raises `oncontextmenu` when the user
// right-clicks in it; a sink that returns false keeps the menu from showing.
class HtmlDocument {
 public:
  HtmlDocument(std::u16string url, bool html) : url_(std::move(url)), html_(html) {}
  const std::u16string& URL() const { return url_; }
  bool IsHtml() const { return html_; }
  // Bound by the document's event sink; empty when nothing is bound.
  std::function<bool()> oncontextmenu;
  // A right click in the document: whether the browser's menu shows.
  bool RightClick() const { return !html_ || !oncontextmenu || oncontextmenu(); }

 private:
  std::u16string url_;
  bool html_;
};

// The HRESULTs a failed navigation reports: the address cannot be found (an
// unknown host, an address the engine refuses), the server cannot be
// reached (a refused connection), the time-out ran out. An HTTP error status
// is reported as itself (404).
constexpr int32_t kNavigateErrorNotFound = static_cast<int32_t>(0x800C0005u);
constexpr int32_t kNavigateErrorCannotConnect = static_cast<int32_t>(0x800C0004u);
constexpr int32_t kNavigateErrorTimeout = static_cast<int32_t>(0x800C000Bu);

// What an engine view reports to its pane. Calls come from the engine's
// dispatch inside the event loop's pass; the pane posts its events on.
class WebViewSink {
 public:
  virtual ~WebViewSink() = default;
  // The page of load `serial` is complete: `frames` frames besides the page
  // itself, whether it is an HTML document.
  virtual void ViewLoaded(uint64_t serial, int frames, bool html) = 0;
  // Load `serial` failed with `status` (an HRESULT or an HTTP status).
  virtual void ViewFailed(uint64_t serial, int32_t status) = 0;
  // A right click asks for the engine's menu: whether it may show.
  virtual bool ViewContextMenu() = 0;
  // The engine's process for the view ended.
  virtual void ViewCrashed() = 0;
  // The page started a load of its own (a followed link, a redirect of its
  // script, a download): load `serial` of `url`, reported as the client's.
  virtual void ViewNavigated(uint64_t serial, const std::u16string& url) = 0;
};

// One page view of the engine, owned by its pane.
class WebView {
 public:
  virtual ~WebView() = default;
  // Starts loading `url`, stopping a load still running; returns the load's
  // serial, which the sink's reports name.
  virtual uint64_t Load(const std::u16string& url) = 0;
  // The view's size in pixels.
  virtual void Resize(int32_t width, int32_t height) = 0;
  // What the view shows now; the same pixels (one shared buffer) until the
  // engine reports a change.
  virtual std::optional<Picture> Pixels() = 0;
  // Input in view pixels. Keys are the model's key codes; characters are
  // UTF-16 units.
  virtual void Pointer(Control::PointerAction action, int16_t button, int16_t shift, int32_t x, int32_t y,
                       int32_t wheel) = 0;
  virtual void Key(int16_t keyCode, int16_t shift) = 0;
  virtual void Character(char16_t ch) = 0;
};

class WebEngine {
 public:
  virtual ~WebEngine() = default;
  virtual std::unique_ptr<WebView> CreateView(WebViewSink& sink, int32_t width, int32_t height) = 0;
};

class WebBrowser : public HostControl, private WebViewSink {
 public:
  WebBrowser(Container& parent, std::u16string name, Geometry g = {});
  ~WebBrowser() override;

  // What a navigation to an address ends in.
  struct Outcome {
    bool fails = false;
    int32_t status = kNavigateErrorNotFound;  // of a failure
    int documents = 1;                        // DocumentComplete events of a page (its frames)
    bool html = true;                         // whether the page is an HTML document
  };
  // Scripts the outcome of every later navigation to `url`.
  void Script(std::u16string url, Outcome outcome) { scripted_[std::move(url)] = outcome; }

  // Starts a navigation; the events follow through the event loop. A
  // navigation still pending is cancelled: its events never come.
  void Navigate(std::u16string url);
  // The address of the last navigation, and every address in order.
  const std::u16string& LocationURL() const { return location_; }
  const std::vector<std::u16string>& Navigations() const { return navigations_; }
  bool Busy() const { return pending_; }
  // The document of the last completed download, or none.
  const std::shared_ptr<HtmlDocument>& Document() const { return document_; }

  // The engine's pixels for the pane at `width` x `height` pixels (the view
  // follows the pane's size); nothing headless or before the first
  // navigation.
  std::optional<Picture> EnginePixels(int32_t width, int32_t height) const;
  bool HasEngineView() const { return view_ != nullptr; }
  // Context menus the engine asked for, and those the document let show.
  int ContextMenuRequests() const { return contextMenuRequests_; }
  int ContextMenusShown() const { return contextMenusShown_; }

  // With an engine the pane takes the keyboard focus (a click into the page).
  bool CanFocus() const override { return view_ != nullptr; }
  void TakePointer(PointerAction action, int16_t button, int16_t shift, float x, float y, int32_t wheel) override;
  void TakeKeyDown(int16_t keyCode, int16_t shift) override;
  void TakeCharacter(int16_t keyAscii) override;

  // Events.
  std::function<void()> onDownloadComplete;
  std::function<void(const std::u16string& url)> onDocumentComplete;
  // url, frame name, status code, cancel flag
  std::function<void(const std::u16string&, const std::u16string&, int32_t, bool&)> onNavigateError;

 private:
  void Finish(uint64_t generation);
  void Complete(uint64_t generation, Outcome outcome);
  void ViewLoaded(uint64_t serial, int frames, bool html) override;
  void ViewFailed(uint64_t serial, int32_t status) override;
  bool ViewContextMenu() override;
  void ViewCrashed() override;
  void ViewNavigated(uint64_t serial, const std::u16string& url) override;

  std::map<std::u16string, Outcome> scripted_;
  std::u16string location_;
  std::vector<std::u16string> navigations_;
  std::shared_ptr<HtmlDocument> document_;
  bool pending_ = false;
  uint64_t generation_ = 0;
  // The engine's view and the serial of its load for this generation.
  std::unique_ptr<WebView> view_;
  uint64_t viewSerial_ = 0;
  int contextMenuRequests_ = 0;
  int contextMenusShown_ = 0;
  // Posted events hold a weak reference: a browser gone before they run
  // takes its events with it.
  std::shared_ptr<WebBrowser*> self_ = std::make_shared<WebBrowser*>(this);
};

}  // namespace qv
