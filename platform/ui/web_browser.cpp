#include "platform/ui/web_browser.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"

namespace qv {

WebBrowser::WebBrowser(Container& parent, std::u16string name, Geometry g)
    : HostControl(ControlKind::WebBrowser, parent, std::move(name), g) {}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(std::u16string url) {
  location_ = url;
  navigations_.push_back(url);
  pending_ = true;
  uint64_t generation = ++generation_;
  if (WebEngine* engine = window().desktop().webEngine) {
    if (!view_) {
      int32_t w = std::max<int32_t>(1, static_cast<int32_t>(std::lround(WidthPx())));
      int32_t h = std::max<int32_t>(1, static_cast<int32_t>(std::lround(HeightPx())));
      view_ = engine->CreateView(*this, w, h);
    }
    if (view_) {
      viewSerial_ = view_->Load(url);
      return;
    }
  }
  std::weak_ptr<WebBrowser*> weak = self_;
  window().desktop().loop().Post([weak, generation] {
    if (auto self = weak.lock()) (*self)->Finish(generation);
  });
}

void WebBrowser::Finish(uint64_t generation) {
  Outcome outcome;
  if (auto it = scripted_.find(location_); it != scripted_.end()) {
    outcome = it->second;
  } else {
    outcome.fails = location_.empty();
  }
  Complete(generation, outcome);
}

void WebBrowser::Complete(uint64_t generation, Outcome outcome) {
  if (generation != generation_) return;  // a later navigation took over
  pending_ = false;
  Desktop::EventScope scope(window().desktop());
  const std::u16string url = location_;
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

// --- The engine's view ---

void WebBrowser::ViewLoaded(uint64_t serial, int frames, bool html) {
  if (serial != viewSerial_ || !pending_) return;
  Outcome outcome;
  outcome.documents = 1 + std::clamp(frames, 0, 64);
  outcome.html = html;
  std::weak_ptr<WebBrowser*> weak = self_;
  uint64_t generation = generation_;
  window().desktop().loop().Post([weak, generation, outcome] {
    if (auto self = weak.lock()) (*self)->Complete(generation, outcome);
  });
}

void WebBrowser::ViewFailed(uint64_t serial, int32_t status) {
  if (serial != viewSerial_ || !pending_) return;
  Outcome outcome;
  outcome.fails = true;
  outcome.status = status;
  std::weak_ptr<WebBrowser*> weak = self_;
  uint64_t generation = generation_;
  window().desktop().loop().Post([weak, generation, outcome] {
    if (auto self = weak.lock()) (*self)->Complete(generation, outcome);
  });
}

bool WebBrowser::ViewContextMenu() {
  // The engine waits for the answer: the document's handler runs now.
  Desktop::EventScope scope(window().desktop());
  ++contextMenuRequests_;
  bool show = !document_ || document_->RightClick();
  if (show) ++contextMenusShown_;
  return show;
}

void WebBrowser::ViewCrashed() {
  // The engine starts a new process for the view's next load; until then the
  // pane shows nothing.
  std::weak_ptr<WebBrowser*> weak = self_;
  window().desktop().loop().Post([weak] {
    if (auto self = weak.lock()) {
      (*self)->pending_ = false;
      (*self)->SetVisible(false);
    }
  });
}

void WebBrowser::ViewNavigated(uint64_t serial, const std::u16string& url) {
  location_ = url;
  // The address of the page's load running, learnt later.
  if (serial == viewSerial_ && pending_) return;
  // A navigation of the client's still pending is taken over by the page's.
  pending_ = true;
  ++generation_;
  viewSerial_ = serial;
}

std::optional<Picture> WebBrowser::EnginePixels(int32_t width, int32_t height) const {
  if (!view_) return std::nullopt;
  view_->Resize(std::max(1, width), std::max(1, height));
  return view_->Pixels();
}

void WebBrowser::TakePointer(PointerAction action, int16_t button, int16_t shift, float x, float y,
                             int32_t wheel) {
  if (!view_) return;
  view_->Pointer(action, button, shift, static_cast<int32_t>(std::floor(x / kTwipsPerPixel)),
                 static_cast<int32_t>(std::floor(y / kTwipsPerPixel)), wheel);
}

void WebBrowser::TakeKeyDown(int16_t keyCode, int16_t shift) {
  // Keys that type no character (editing, moving); the characters come
  // through TakeCharacter.
  bool editing = keyCode == 8 || keyCode == 9 || keyCode == 13 || keyCode == 27 || (keyCode >= 33 && keyCode <= 40) ||
                 keyCode == 45 || keyCode == 46;
  if (view_ && editing) view_->Key(keyCode, shift);
}

void WebBrowser::TakeCharacter(int16_t keyAscii) {
  if (!view_) return;
  uint16_t code = static_cast<uint16_t>(keyAscii);
  if (code >= 32 && code < 0x80) return view_->Character(static_cast<char16_t>(code));
  if (code < 0x8000) return;
  // A two-byte character comes as its GBK code.
  char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  for (char16_t ch : GbkToText(std::string_view(bytes, 2))) view_->Character(ch);
}

}  // namespace qv
