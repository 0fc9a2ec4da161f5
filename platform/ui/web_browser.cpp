#include "platform/ui/web_browser.h"

#include "platform/loop/event_loop.h"

namespace qv {

WebBrowser::WebBrowser(Container& parent, std::u16string name, Geometry g)
    : HostControl(ControlKind::WebBrowser, parent, std::move(name), g) {}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(std::u16string url) {
  location_ = url;
  navigations_.push_back(std::move(url));
  pending_ = true;
  uint64_t generation = ++generation_;
  std::weak_ptr<WebBrowser*> weak = self_;
  window().desktop().loop().Post([weak, generation] {
    if (auto self = weak.lock()) (*self)->Finish(generation);
  });
}

void WebBrowser::Finish(uint64_t generation) {
  if (generation != generation_) return;  // a later navigation took over
  pending_ = false;
  Desktop::EventScope scope(window().desktop());
  const std::u16string url = location_;
  Outcome outcome;
  if (auto it = scripted_.find(url); it != scripted_.end()) {
    outcome = it->second;
  } else {
    outcome.fails = url.empty();
  }
  std::weak_ptr<WebBrowser*> weak = self_;
  // Each event may start another navigation or take the browser away: the
  // rest of this one's events then do not come.
  auto stillOurs = [&] { return !weak.expired() && generation == generation_; };
  if (outcome.fails) {
    bool cancel = false;
    if (onNavigateError) onNavigateError(url, u"", outcome.status, cancel);
    return;
  }
  document_ = std::make_shared<HtmlDocument>(url, outcome.html);
  if (onDownloadComplete) onDownloadComplete();
  for (int i = 0; i < outcome.documents && stillOurs(); ++i)
    if (onDocumentComplete) onDocumentComplete(url);
}

}  // namespace qv
