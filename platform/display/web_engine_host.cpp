// The program's side of the browser engine: the panes' views stand in for
// the module's until a page loads the module, which is read on a thread of
// its own and then hands each waiting view a view of its engine.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/display/web_engine_gtk.h"
#include "platform/display/web_engine_module.h"
#include "platform/os/shared_library.h"

namespace qv {
namespace {

// The module beside the running program.
std::string ModuleBesideProgram() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "quonvale-web.so";
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/quonvale-web.so";
}

class ModuleEngine;

// A pane's view. Until the module is loaded it keeps the page it was asked
// for; then it passes everything to the module's view of the same pane. Its
// serials are its own: the module's view counts from its own first load, so
// the reports of the module's view are passed on under this view's serial
// of the same load.
class ModuleView final : public WebView, private WebViewSink {
 public:
  ModuleView(ModuleEngine& engine, WebViewSink& sink, int32_t width, int32_t height);
  ~ModuleView() override;
  ModuleView(const ModuleView&) = delete;
  ModuleView& operator=(const ModuleView&) = delete;

  uint64_t Load(const std::u16string& url) override;
  void Resize(int32_t width, int32_t height) override {
    width_ = width;
    height_ = height;
    if (real_) real_->Resize(width, height);
  }
  std::optional<Picture> Pixels() override { return real_ ? real_->Pixels() : std::nullopt; }
  void Pointer(Control::PointerAction action, int16_t button, int16_t shift, int32_t x, int32_t y,
               int32_t wheel) override {
    if (real_) real_->Pointer(action, button, shift, x, y, wheel);
  }
  void Key(int16_t keyCode, int16_t shift) override {
    if (real_) real_->Key(keyCode, shift);
  }
  void Character(char16_t ch) override {
    if (real_) real_->Character(ch);
  }

  // The module is loaded (`engine` its engine) or could not be (null).
  void ModuleReady(WebEngine* engine);

 private:
  // The module's reports, under this view's serials.
  void ViewLoaded(uint64_t serial, int frames, bool html) override {
    if (serial == realSerial_) sink_.ViewLoaded(serial_, frames, html);
  }
  void ViewFailed(uint64_t serial, int32_t status) override {
    if (serial == realSerial_) sink_.ViewFailed(serial_, status);
  }
  void ViewPainted() override { sink_.ViewPainted(); }
  bool ViewContextMenu() override { return sink_.ViewContextMenu(); }
  void ViewCrashed() override { sink_.ViewCrashed(); }
  void ViewNavigated(uint64_t serial, const std::u16string& url) override {
    realSerial_ = serial;
    sink_.ViewNavigated(++serial_, url);
  }

  // The failure of load `serial`, from the loop.
  void FailLater(uint64_t serial);

  ModuleEngine& engine_;
  WebViewSink& sink_;
  int32_t width_, height_;
  uint64_t serial_ = 0;      // of the load running, as the pane knows it
  uint64_t realSerial_ = 0;  // of the same load, as the module's view knows it
  std::optional<std::u16string> waiting_;  // the page to load once the module is in
  std::unique_ptr<WebView> real_;
  std::shared_ptr<ModuleView*> self_ = std::make_shared<ModuleView*>(this);
};

class ModuleEngine final : public WebEngine {
 public:
  ModuleEngine(EventLoop& loop, WebEngineOptions options) : loop_(loop), options_(std::move(options)) {
    if (options_.modulePath.empty()) options_.modulePath = ModuleBesideProgram();
  }
  ~ModuleEngine() override {
    // Reading the module cannot be stopped: the thread is waited for.
    if (reader_.joinable()) reader_.join();
    if (wake_) loop_.UnwatchFd(wake_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    engine_.reset();
  }

  std::unique_ptr<WebView> CreateView(WebViewSink& sink, int32_t width, int32_t height) override {
    return std::make_unique<ModuleView>(*this, sink, width, height);
  }

  EventLoop& loop() { return loop_; }
  void Add(ModuleView* v) { views_.push_back(v); }
  void Remove(ModuleView* v) { std::erase(views_, v); }
  // The module's engine once loaded; null before, or when it cannot load.
  WebEngine* Engine() const { return engine_.get(); }
  bool Failed() const { return state_ == Reading::Failed; }

  // A view waits for a page: the module is read, if it is not yet.
  void Need() {
    if (state_ != Reading::NotLoaded) return;
    state_ = Reading::Loading;
    // The reading starts after the loop's next pass, which draws the
    // screen: the table's first frame never waits for the libraries (nor
    // for the loader's lock, which the reading holds).
    std::weak_ptr<ModuleEngine*> weak = self_;
    loop_.Post([weak] {
      if (auto self = weak.lock())
        (*self)->loop_.Post([weak] {
          if (auto self = weak.lock()) (*self)->StartReading();
        });
    });
  }

 private:
  void StartReading() {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) return Loaded(nullptr, "no eventfd for the engine's module");
    wake_ = loop_.WatchFd(wakeFd_, POLLIN, [this](short) { Read(); });
    std::string path = options_.modulePath;
    reader_ = std::thread([this, path] {
      // The libraries' loading and relocation, away from the loop.
      read_ = SharedLibrary::Open(path, &why_);
      uint64_t one = 1;
      while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
      }
    });
  }

 public:
  WebEngineState State() const {
    if (!engine_) return {};
    WebEngineState s = stateFn_(engine_.get());
    s.module = true;
    return s;
  }

 private:
  enum class Reading { NotLoaded, Loading, Loaded, Failed };

  // The reading thread is done: the engine is made on the loop's thread.
  void Read() {
    reader_.join();
    loop_.UnwatchFd(wake_);
    wake_ = 0;
    ::close(wakeFd_);
    wakeFd_ = -1;
    library_ = std::move(read_);
    if (!library_) return Loaded(nullptr, why_);
    auto make = reinterpret_cast<WebEngineMakeFn>(library_->Symbol(kWebEngineMakeSymbol));
    stateFn_ = reinterpret_cast<WebEngineStateFn>(library_->Symbol(kWebEngineStateSymbol));
    if (!make || !stateFn_) return Loaded(nullptr, "the module has not the engine's entry points");
    Loaded(std::unique_ptr<WebEngine>(make(&loop_, &options_)), "");
  }

  void Loaded(std::unique_ptr<WebEngine> engine, const std::string& why) {
    engine_ = std::move(engine);
    state_ = engine_ ? Reading::Loaded : Reading::Failed;
    if (!engine_)
      std::fprintf(stderr, "quonvale: the web panes have no browser engine (%s: %s)\n", options_.modulePath.c_str(),
                   why.c_str());
    std::vector<ModuleView*> views = views_;
    for (ModuleView* v : views)
      if (std::find(views_.begin(), views_.end(), v) != views_.end()) v->ModuleReady(engine_.get());
  }

  EventLoop& loop_;
  WebEngineOptions options_;
  Reading state_ = Reading::NotLoaded;
  std::vector<ModuleView*> views_;
  // Written by the reading thread before it wakes the loop, read after.
  std::unique_ptr<SharedLibrary> read_;
  std::string why_;
  std::thread reader_;
  int wakeFd_ = -1;
  EventLoop::WatchId wake_ = 0;
  // The module stays loaded for the life of the process.
  std::unique_ptr<SharedLibrary> library_;
  WebEngineStateFn stateFn_ = nullptr;
  std::unique_ptr<WebEngine> engine_;
  std::shared_ptr<ModuleEngine*> self_ = std::make_shared<ModuleEngine*>(this);
};

ModuleView::ModuleView(ModuleEngine& engine, WebViewSink& sink, int32_t width, int32_t height)
    : engine_(engine), sink_(sink), width_(width), height_(height) {
  engine_.Add(this);
  if (WebEngine* real = engine_.Engine()) real_ = real->CreateView(*this, width_, height_);
}

ModuleView::~ModuleView() {
  real_.reset();
  engine_.Remove(this);
}

uint64_t ModuleView::Load(const std::u16string& url) {
  ++serial_;
  waiting_.reset();
  if (real_) {
    realSerial_ = real_->Load(url);
    return serial_;
  }
  if (url.empty() || engine_.Failed()) {
    FailLater(serial_);
    return serial_;
  }
  waiting_ = url;
  engine_.Need();
  return serial_;
}

void ModuleView::ModuleReady(WebEngine* engine) {
  if (!engine) {
    if (waiting_) FailLater(serial_);
    waiting_.reset();
    return;
  }
  real_ = engine->CreateView(*this, width_, height_);
  if (!waiting_) return;
  std::u16string url = std::move(*waiting_);
  waiting_.reset();
  realSerial_ = real_->Load(url);
}

void ModuleView::FailLater(uint64_t serial) {
  std::weak_ptr<ModuleView*> weak = self_;
  engine_.loop().Post([weak, serial] {
    if (auto self = weak.lock(); self && (*self)->serial_ == serial)
      (*self)->sink_.ViewFailed(serial, kNavigateErrorNotFound);
  });
}

}  // namespace

std::unique_ptr<WebEngine> OpenWebKitEngine(EventLoop& loop, WebEngineOptions options) {
  // The panes are drawn without the graphics card (the engine's views copy
  // their pixels into the table), and the engine's renderer through shared
  // GPU buffers would open the system's GL driver, with its compiler's
  // libraries, on the loop's thread as the context opens. Set before any
  // thread of the engine's reads the environment; the user's own choice
  // stands.
  ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  // With no session bus (none named, none at the user's runtime folder),
  // GTK and the engine would try to start one each time they look for it
  // (their file portal as a view is made, the accessibility bus as the first
  // page starts): a fork of the whole client and a search of the PATH for
  // dbus-launch, on the loop's thread. They are told there is none.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    bool socket = run && *run && ::stat((std::string(run) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    if (!socket) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  return std::make_unique<ModuleEngine>(loop, std::move(options));
}

WebEngineState WebKitEngineState(const WebEngine& engine) {
  const auto* host = dynamic_cast<const ModuleEngine*>(&engine);
  return host ? host->State() : WebEngineState{};
}

HostPainter WebPanePainter() {
  return [](const Control& c) -> std::optional<Picture> {
    const auto* pane = dynamic_cast<const WebBrowser*>(&c);
    if (!pane) return std::nullopt;
    return pane->EnginePixels(static_cast<int32_t>(std::lround(c.WidthPx())),
                              static_cast<int32_t>(std::lround(c.HeightPx())));
  };
}

}  // namespace qv
