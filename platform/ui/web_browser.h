// The web browser control, headless: the panes of the table that show web
// pages (the banners and the seat-change page).
//
// `Navigate` records the address and cancels any navigation still pending;
// the outcome arrives later through the event loop, never inside `Navigate`:
// DownloadComplete and then DocumentComplete for each document of the page
// (the page and its frames), or NavigateError. Nothing is fetched or drawn
// here: by default a non-empty address completes with one HTML document and
// an empty one fails; tests script the outcome per address (an error,
// several documents, a document that is not HTML). A display backend can
// later put a browser engine behind the same surface.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

// The HRESULT a failed navigation reports when the address cannot be found.
constexpr int32_t kNavigateErrorNotFound = static_cast<int32_t>(0x800C0005u);

class WebBrowser : public HostControl {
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

  // Events.
  std::function<void()> onDownloadComplete;
  std::function<void(const std::u16string& url)> onDocumentComplete;
  // url, frame name, status code, cancel flag
  std::function<void(const std::u16string&, const std::u16string&, int32_t, bool&)> onNavigateError;

 private:
  void Finish(uint64_t generation);

  std::map<std::u16string, Outcome> scripted_;
  std::u16string location_;
  std::vector<std::u16string> navigations_;
  std::shared_ptr<HtmlDocument> document_;
  bool pending_ = false;
  uint64_t generation_ = 0;
  // Posted events hold a weak reference: a browser gone before they run
  // takes its events with it.
  std::shared_ptr<WebBrowser*> self_ = std::make_shared<WebBrowser*>(this);
};

}  // namespace qv
