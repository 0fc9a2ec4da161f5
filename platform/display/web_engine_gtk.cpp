// The browser engine's module (quonvale-web.so): the panes' engine on
// WebKitGTK, made by the program through the entry points of
// platform/display/web_engine_module.h.
#include "platform/display/web_engine_module.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/display/glib_pump.h"
#include "platform/loop/timer.h"
#include "platform/text/gbk.h"

// Last: Xlib's macros.
#include <gdk/gdkx.h>

namespace qv {
namespace {

std::string Utf8(const std::u16string& s) { return TextToUtf8(s); }

int32_t StatusOf(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return kNavigateErrorNotFound;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) return kNavigateErrorCannotConnect;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return kNavigateErrorTimeout;
  return kNavigateErrorNotFound;
}

guint GdkState(int16_t shift, int16_t buttons) {
  guint state = 0;
  if (shift & 1) state |= GDK_SHIFT_MASK;
  if (shift & 2) state |= GDK_CONTROL_MASK;
  if (shift & 4) state |= GDK_MOD1_MASK;
  if (buttons & 1) state |= GDK_BUTTON1_MASK;
  if (buttons & 2) state |= GDK_BUTTON3_MASK;
  if (buttons & 4) state |= GDK_BUTTON2_MASK;
  return state;
}

guint GdkButton(int16_t button) { return button == 2 ? 3u : button == 4 ? 2u : 1u; }

guint KeyvalOf(int16_t keyCode) {
  switch (keyCode) {
    case 8: return GDK_KEY_BackSpace;
    case 9: return GDK_KEY_Tab;
    case 13: return GDK_KEY_Return;
    case 27: return GDK_KEY_Escape;
    case 33: return GDK_KEY_Page_Up;
    case 34: return GDK_KEY_Page_Down;
    case 35: return GDK_KEY_End;
    case 36: return GDK_KEY_Home;
    case 37: return GDK_KEY_Left;
    case 38: return GDK_KEY_Up;
    case 39: return GDK_KEY_Right;
    case 40: return GDK_KEY_Down;
    case 45: return GDK_KEY_Insert;
    case 46: return GDK_KEY_Delete;
    default: return 0;
  }
}

// The page processes' memory, read by the client. Each page process of the
// engine (a child of this process) is ended when its resident size reaches
// the limit: its size is one small read of /proc, ten times a second (fifty
// above half the limit), where the engine's own check parses the process's
// whole memory map each time, a cost that a page at rest paid for nothing.
class PageMemoryWatch {
 public:
  PageMemoryWatch(EventLoop& loop, int limitMb)
      : limitBytes_(static_cast<int64_t>(limitMb) << 20), timer_(loop, kIntervalMs, false) {
    timer_.onTimer = [this] { Check(); };
  }
  ~PageMemoryWatch() { Stop(); }
  PageMemoryWatch(const PageMemoryWatch&) = delete;
  PageMemoryWatch& operator=(const PageMemoryWatch&) = delete;

  // The engine holds pages: their processes are watched, found again at the
  // next check.
  void Start() {
    rescan_ = true;
    if (!timer_.Enabled()) timer_.SetEnabled(true);
  }
  // The page processes may have changed (a page loaded, a process ended).
  void Rescan() { rescan_ = true; }
  void Stop() {
    timer_.SetEnabled(false);
    for (Process& p : processes_) Close(p);
    processes_.clear();
  }

 private:
  static constexpr int kIntervalMs = 100, kNearIntervalMs = 20;
  static constexpr int64_t kScanMicros = 1'000'000, kScanMaxMicros = 32'000'000;
  struct Process {
    pid_t pid = 0;
    int statm = -1;  // /proc/<pid>/statm
    int pidfd = -1;  // the process itself, whatever its number comes to name
  };

  static void Close(Process& p) {
    if (p.statm >= 0) ::close(p.statm);
    if (p.pidfd >= 0) ::close(p.pidfd);
  }

  // Whether `pid` is a page process of the engine's, a child of `self`.
  static bool PageProcessOf(pid_t pid, pid_t self) {
    char path[64], stat[256];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0) return false;
    stat[n] = 0;
    const char* close = std::strrchr(stat, ')');
    return std::strstr(stat, "(WebKitWebProces") && close && std::atoi(close + 4) == self;
  }

  // The engine's page processes among this process's children.
  void Scan() {
    rescan_ = false;
    const pid_t self = ::getpid();
    std::vector<Process> found;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
      pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
      if (pid <= 0) continue;
      auto known = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.pid == pid; });
      if (known != processes_.end()) {
        found.push_back(*known);
        processes_.erase(known);
        continue;
      }
      if (!PageProcessOf(pid, self)) continue;
      Process p{pid};
      char path[64];
      std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
      p.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
      p.statm = ::open(path, O_RDONLY | O_CLOEXEC);
      // Asked again once both are open: the number still names the same
      // page process, not one that came after it under its number.
      if (p.statm >= 0 && p.pidfd >= 0 && PageProcessOf(pid, self)) {
        found.push_back(p);
      } else {
        Close(p);
      }
    }
    if (proc) ::closedir(proc);
    for (Process& gone : processes_) Close(gone);
    processes_ = std::move(found);
  }

  void Check() {
    // Asked, or none known yet (a page process starts while its first page
    // loads): a second after the last look, twice as long after each look
    // that found none, up to half a minute (the engine's own check stands
    // behind a process this look cannot see).
    const int64_t now = g_get_monotonic_time();
    if (rescan_ || (processes_.empty() && now - scannedAt_ >= scanGap_)) {
      const bool asked = rescan_;
      scannedAt_ = now;
      Scan();
      scanGap_ = asked || !processes_.empty() ? kScanMicros : std::min(scanGap_ * 2, kScanMaxMicros);
    }
    bool near = false;
    for (size_t i = 0; i < processes_.size();) {
      Process& p = processes_[i];
      char text[128];
      ssize_t n = ::pread(p.statm, text, sizeof text - 1, 0);
      if (n <= 0) {  // ended
        Close(p);
        processes_.erase(processes_.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      text[n] = 0;
      long long pages = 0, resident = 0;
      std::sscanf(text, "%lld %lld", &pages, &resident);
      int64_t bytes = static_cast<int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
      if (bytes >= limitBytes_) {
        // The engine hears of the end as of any other.
        ::syscall(SYS_pidfd_send_signal, p.pidfd, SIGKILL, nullptr, 0);
        Close(p);
        processes_.erase(processes_.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      near = near || bytes * 2 >= limitBytes_;
      ++i;
    }
    int32_t interval = near ? kNearIntervalMs : kIntervalMs;
    if (timer_.Interval() != interval) timer_.SetInterval(interval);
  }

  int64_t limitBytes_;
  Timer timer_;
  bool rescan_ = true;
  int64_t scannedAt_ = 0;  // GLib's monotonic time
  int64_t scanGap_ = kScanMicros;
  std::vector<Process> processes_;
};

class GtkWebView;

// The engine opens at the first page a pane loads (GTK on the display, the
// web context with its network and web processes) and closes its context,
// with the processes, when no pane holds a page any more; the next page opens
// it again. GTK itself, once opened, stays for the life of the process.
class GtkWebEngine final : public WebEngine {
 public:
  GtkWebEngine(EventLoop& loop, WebEngineOptions options) : loop_(loop), options_(std::move(options)) {
    pacingTimer_.onTimer = [this] {
      if (pacing_) Answered(pacing_);
    };
  }
  ~GtkWebEngine() override;

  std::unique_ptr<WebView> CreateView(WebViewSink& sink, int32_t width, int32_t height) override;

  EventLoop& loop() { return loop_; }
  // Code on this thread called into GTK or the engine: GLib's sources may
  // have changed.
  void Touched() {
    if (pump_) pump_->Touch();
  }
  const WebEngineOptions& options() const { return options_; }
  bool IsOpen() const { return context_ != nullptr; }
  WebEngineState State() const { return WebEngineState{.gtk = gtk_ == Gtk::Open, .open = IsOpen(), .openings = openings_}; }
  WebKitWebContext* context() const { return context_; }
  WebKitSettings* settings() const { return settings_; }
  // The first view with a page: later views share its engine process.
  WebKitWebView* Relative() const;
  // A view's page loaded or its process ended: the page processes are
  // looked for again.
  void PagesChanged() { memory_.Rescan(); }
  void Add(GtkWebView* v) { views_.push_back(v); }
  void Remove(GtkWebView* v) {
    std::erase(views_, v);
    Answered(v);
    CloseWhenIdle();
  }
  // The page `v` started has its answer (its response, a failure, the end
  // of its process): the opening starts the next waiting page.
  void Answered(GtkWebView* v) {
    if (pacing_ != v) return;
    pacing_ = nullptr;
    pacingTimer_.SetEnabled(false);
    if (opening_) Step(&GtkWebEngine::StartWaitingView);
  }
  // Opens the engine from the loop in steps, one a pass, the first after the
  // pass that asked for it (the table's frame is drawn before GTK starts):
  // GTK, the context, then each waiting view's page.
  void OpenSoon();
  // Closes the engine from the loop when no view holds a page by then.
  void CloseWhenIdle();

 private:
  // The next step of the opening, on the loop's next pass.
  void Step(void (GtkWebEngine::*step)());
  void OpenGtk();
  void OpenContext();
  void StartWaitingView();
  // The opening failed: every waiting view fails.
  void OpenFailed();
  void CloseIfIdle();
  static void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer self);

  EventLoop& loop_;
  WebEngineOptions options_;
  enum class Gtk { NotTried, Open, Failed } gtk_ = Gtk::NotTried;
  std::unique_ptr<bool> broken_;
  std::unique_ptr<GlibPump> pump_;
  PageMemoryWatch memory_{loop_, options_.memoryLimitMb};
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  std::vector<GtkWebView*> views_;
  bool opening_ = false;
  // While the engine opens, the view whose page started last, until it has
  // its answer or for `kPacingMs` at most: the next waiting page starts
  // then. Two first pages asked of the engine's network process at once,
  // of one server, once in a few dozen openings of a busy machine left the
  // second request unsent (the server saw its connection and no request),
  // and the pane hid at the navigation's time limit.
  static constexpr int32_t kPacingMs = 3000;
  GtkWebView* pacing_ = nullptr;
  Timer pacingTimer_{loop_, kPacingMs, false};
  bool closePosted_ = false;
  int openings_ = 0;
  std::shared_ptr<GtkWebEngine*> self_ = std::make_shared<GtkWebEngine*>(this);
};

class GtkWebView final : public WebView {
 public:
  GtkWebView(GtkWebEngine& engine, WebViewSink& sink, int32_t width, int32_t height)
      : engine_(engine), sink_(sink), width_(width), height_(height) {
    engine_.Add(this);
  }
  ~GtkWebView() override {
    Teardown();
    engine_.Remove(this);
  }
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  WebKitWebView* web() const { return web_; }
  // Whether the view shows a page, loads one or waits for the engine to load
  // one: false after a failure, an empty address or the end of its process.
  bool HoldsPage() const { return holds_; }
  // Whether the view waits for the engine to open to load its page.
  bool Waiting() const { return waiting_.has_value(); }
  // Makes the view's web view and window, if it has none.
  bool HasWebView() const { return web_ != nullptr; }
  void MakeWebView() {
    engine_.Touched();
    if (!web_) MakeEngineView();
  }

  uint64_t Load(const std::u16string& url) override {
    engine_.Touched();
    ++serial_;
    own_ = false;
    reported_ = false;
    frames_ = 0;
    expectStart_ = false;
    waiting_.reset();
    StopTimer();
    if (url.empty()) {
      // Nothing to load: the failure comes from the loop, as any other.
      holds_ = false;
      if (web_) webkit_web_view_stop_loading(web_);
      std::weak_ptr<GtkWebView*> weak = self_;
      uint64_t serial = serial_;
      engine_.loop().Post([weak, serial] {
        if (auto self = weak.lock(); self && (*self)->serial_ == serial) (*self)->Fail(kNavigateErrorNotFound);
      });
      return serial_;
    }
    holds_ = true;
    if (!engine_.IsOpen()) {
      waiting_ = url;
      engine_.OpenSoon();
      return serial_;
    }
    Start(url);
    return serial_;
  }

  // The engine opened (or could not): the page waiting for it loads now.
  void Opened(bool ok) {
    engine_.Touched();
    if (!waiting_) return;
    std::u16string url = std::move(*waiting_);
    waiting_.reset();
    if (ok) return Start(url);
    Fail(kNavigateErrorNotFound);
  }

  // The view hears nothing more of its page.
  void Silence() {
    engine_.Touched();
    StopTimer();
    if (!web_) return;
    g_signal_handlers_disconnect_by_data(web_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
  }
  // The engine closes: the view's page and window go.
  void Teardown() {
    engine_.Touched();
    Silence();
    if (!web_) return;
    webkit_web_view_stop_loading(web_);
    gtk_widget_destroy(window_);
    window_ = nullptr;
    web_ = nullptr;
    picture_.reset();
    dirty_ = true;
    focused_ = false;
  }

  void Resize(int32_t width, int32_t height) override {
    engine_.Touched();
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    dirty_ = true;
    if (!web_) return;
    gtk_widget_set_size_request(GTK_WIDGET(web_), width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
  }

  std::optional<Picture> Pixels() override {
    if (!window_) return std::nullopt;
    if (!dirty_ && picture_) return picture_;
    engine_.Touched();
    cairo_surface_t* shown = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window_));
    GdkWindow* gw = gtk_widget_get_window(window_);
    if (!shown || !gw) return picture_;
    int w = gdk_window_get_width(gw), h = gdk_window_get_height(gw);
    if (w <= 0 || h <= 0 || w > kMaxDisplayExtent || h > kMaxDisplayExtent) return picture_;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, shown, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    const unsigned char* data = cairo_image_surface_get_data(copy);
    int stride = cairo_image_surface_get_stride(copy);
    std::vector<Colour> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        uint32_t rgb = row[x];  // 0x00RRGGBB
        px[static_cast<size_t>(y) * w + x] = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
      }
    }
    cairo_surface_destroy(copy);
    picture_ = Picture::WithPixels(w, h, std::move(px));
    dirty_ = false;
    return picture_;
  }

  void Pointer(Control::PointerAction action, int16_t button, int16_t shift, int32_t x, int32_t y,
               int32_t wheel) override {
    engine_.Touched();
    GdkWindow* gw = web_ ? gtk_widget_get_window(GTK_WIDGET(web_)) : nullptr;
    if (!gw) return;
    GdkEvent* ev = nullptr;
    switch (action) {
      case Control::PointerAction::Down:
      case Control::PointerAction::Up:
        if (action == Control::PointerAction::Down) {
          Focus();
          pressOpens_ = true;
        }
        // The page's answer to the press (its click comes at the release)
        // may open one window outside within a few seconds of it.
        pressOpensUntil_ = g_get_monotonic_time() + kPressOpensMicros;
        ev = gdk_event_new(action == Control::PointerAction::Down ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
        ev->button.x = ev->button.x_root = x;
        ev->button.y = ev->button.y_root = y;
        ev->button.button = GdkButton(button);
        ev->button.state = GdkState(shift, action == Control::PointerAction::Up ? button : 0);
        break;
      case Control::PointerAction::Move:
        ev = gdk_event_new(GDK_MOTION_NOTIFY);
        ev->motion.x = ev->motion.x_root = x;
        ev->motion.y = ev->motion.y_root = y;
        ev->motion.state = GdkState(shift, button);
        break;
      case Control::PointerAction::Wheel:
        ev = gdk_event_new(GDK_SCROLL);
        ev->scroll.x = ev->scroll.x_root = x;
        ev->scroll.y = ev->scroll.y_root = y;
        ev->scroll.direction = wheel > 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
        ev->scroll.state = GdkState(shift, 0);
        break;
    }
    Send(ev, gw);
  }

  void Key(int16_t keyCode, int16_t shift) override {
    engine_.Touched();
    guint keyval = KeyvalOf(keyCode);
    if (keyval) Press(keyval, GdkState(shift, 0));
  }
  void Character(char16_t ch) override {
    engine_.Touched();
    guint keyval = gdk_unicode_to_keyval(ch);
    if (keyval) Press(keyval, 0);
  }

  // A download the engine started for this view was cancelled: it fails as
  // a page that cannot be shown. One the page started after it loaded is a
  // navigation of the page's own.
  void DownloadRefused(const char* uri) {
    engine_.Touched();
    if (reported_) {
      if (!holds_) return;
      OwnNavigation(uri);
    }
    Fail(kNavigateErrorNotFound);
  }

 private:
  void MakeEngineView() {
    window_ = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), width_, height_);
    WebKitWebView* relative = engine_.Relative();
    if (relative) {
      web_ = WEBKIT_WEB_VIEW(
          g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relative, "settings", engine_.settings(), nullptr));
    } else {
      web_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine_.context(), "settings",
                                          engine_.settings(), nullptr));
    }
    gtk_widget_set_size_request(GTK_WIDGET(web_), width_, height_);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_));
    g_signal_connect(web_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(web_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(web_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(web_, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(web_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(web_, "web-process-terminated", G_CALLBACK(OnTerminated), this);
    // What would open a window or a dialog of the engine's own, over the
    // table and outside the pane (some with a main loop of their own inside
    // our dispatch), is refused.
    g_signal_connect(web_, "print", G_CALLBACK(RefusePrint), this);
    g_signal_connect(web_, "run-file-chooser", G_CALLBACK(RefuseFileChooser), this);
    g_signal_connect(web_, "run-color-chooser", G_CALLBACK(RefuseColourChooser), this);
    g_signal_connect(web_, "show-option-menu", G_CALLBACK(RefuseOptionMenu), this);
    g_signal_connect(web_, "show-notification", G_CALLBACK(Refuse), this);
    g_signal_connect(web_, "permission-request", G_CALLBACK(RefusePermission), this);
    g_signal_connect(web_, "query-permission-state", G_CALLBACK(RefusePermissionQuery), this);
    g_signal_connect(web_, "script-dialog", G_CALLBACK(AnswerScriptDialog), this);
    g_signal_connect(web_, "authenticate", G_CALLBACK(RefuseAuthentication), this);
    g_signal_connect(web_, "enter-fullscreen", G_CALLBACK(RefuseFullscreen), this);
    g_signal_connect(window_, "damage-event", G_CALLBACK(OnDamage), this);
    gtk_widget_show_all(window_);
  }

  void Start(const std::u16string& url) {
    if (!web_) MakeEngineView();
    expectStart_ = true;
    timer_ = g_timeout_add(static_cast<guint>(engine_.options().navigateTimeoutMs), OnTimeout, this);
    webkit_web_view_load_uri(web_, Utf8(url).c_str());
  }

  // The page loads another page of its own (a followed link, a redirect of
  // its script, a download it starts): the pane hears of it as a new load,
  // whose outcome it reports as for its own navigations.
  void OwnNavigation(const char* uri) {
    ++serial_;
    own_ = true;
    reported_ = false;
    frames_ = 0;
    holds_ = true;
    StopTimer();
    engine_.PagesChanged();
    timer_ = g_timeout_add(static_cast<guint>(engine_.options().navigateTimeoutMs), OnTimeout, this);
    sink_.ViewNavigated(serial_, uri ? Utf8ToText(uri) : std::u16string());
  }

  void Send(GdkEvent* ev, GdkWindow* gw) {
    ev->any.window = GDK_WINDOW(g_object_ref(gw));
    ev->any.send_event = TRUE;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gw));
    GdkDevice* device = ev->type == GDK_KEY_PRESS || ev->type == GDK_KEY_RELEASE ? gdk_seat_get_keyboard(seat)
                                                                                   : gdk_seat_get_pointer(seat);
    if (device) gdk_event_set_device(ev, device);
    gtk_widget_event(GTK_WIDGET(web_), ev);
    gdk_event_free(ev);
  }

  void Press(guint keyval, guint state) {
    GdkWindow* gw = web_ ? gtk_widget_get_window(GTK_WIDGET(web_)) : nullptr;
    if (!gw) return;
    Focus();
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    guint16 hardware = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(gw)), keyval, &keys, &n) &&
        n > 0)
      hardware = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* ev = gdk_event_new(type);
      ev->key.keyval = keyval;
      ev->key.state = state;
      ev->key.hardware_keycode = hardware;
      Send(ev, gw);
    }
  }

  // The view takes the keyboard focus the first time the player clicks or
  // types into it. The focus change goes to the view alone: its offscreen
  // window has no place among the display's windows.
  void Focus() {
    if (focused_) return;
    focused_ = true;
    gtk_widget_grab_focus(GTK_WIDGET(web_));
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(web_));
    if (!own) return;
    GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
    ev->focus_change.window = GDK_WINDOW(g_object_ref(own));
    ev->focus_change.send_event = TRUE;
    ev->focus_change.in = TRUE;
    gtk_widget_send_focus_change(GTK_WIDGET(web_), ev);
    gdk_event_free(ev);
  }

  void StopTimer() {
    engine_.Touched();
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
  }

  // A load of the page's own learns its address when it is committed or
  // fails (the engine names no address when a followed link starts).
  void Relocate(const char* uri) {
    if (own_ && !reported_ && uri && *uri) sink_.ViewNavigated(serial_, Utf8ToText(uri));
  }

  void Fail(int32_t status) {
    engine_.Touched();
    if (reported_) return;
    reported_ = true;
    holds_ = false;
    StopTimer();
    engine_.Answered(this);
    sink_.ViewFailed(serial_, status);
    engine_.CloseWhenIdle();
  }

  void Finished() {
    if (reported_) return;
    WebKitWebResource* resource = webkit_web_view_get_main_resource(web_);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const char* uri = webkit_web_view_get_uri(web_);
    bool http = uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"));
    guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    Relocate(uri);
    if (http && (status == 0 || status >= 400)) return Fail(status >= 400 ? static_cast<int32_t>(status)
                                                                           : kNavigateErrorNotFound);
    const char* mime = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    bool html = !mime || g_strrstr(mime, "html") != nullptr;
    reported_ = true;
    StopTimer();
    engine_.PagesChanged();
    engine_.Answered(this);
    sink_.ViewLoaded(serial_, frames_, html);
  }

  static void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer self) {
    auto* view = static_cast<GtkWebView*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
      // The start of a load the client asked for, or one of the page's own.
      if (view->expectStart_) {
        view->expectStart_ = false;
      } else {
        view->OwnNavigation(webkit_web_view_get_uri(web));
      }
    }
    if (event == WEBKIT_LOAD_FINISHED) {
      view->expectStart_ = false;
      view->Finished();
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    // A load stopped for a newer one is no failure of the newer one.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
    auto* view = static_cast<GtkWebView*>(self);
    view->expectStart_ = false;
    view->Relocate(uri);
    view->Fail(StatusOf(error));
    return TRUE;  // no error page of the engine's
  }

  // Whether a response asks to be saved rather than shown.
  static bool IsAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    while (disposition && g_ascii_isspace(*disposition)) ++disposition;
    return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
    auto* view = static_cast<GtkWebView*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      view->OpenOutside(action);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      bool main = webkit_response_policy_decision_is_main_frame_main_resource(response);
      if (main) view->engine_.Answered(view);
      // The engine asks for the main resource of every frame: the frames of
      // the page are counted here (the page's own counts as none).
      if (!view->reported_ && !main) ++view->frames_;
      if (!webkit_response_policy_decision_is_mime_type_supported(response) ||
          IsAttachment(webkit_response_policy_decision_get_response(response))) {
        // A download: nothing of it is kept.
        webkit_policy_decision_ignore(decision);
        if (main) view->Fail(kNavigateErrorNotFound);
        return TRUE;
      }
    }
    return FALSE;
  }

  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    static_cast<GtkWebView*>(self)->OpenOutside(action);
    return nullptr;  // no window of the engine's own
  }

  // A page asks for a new window. Only a link the player followed opens the
  // desktop's browser, and only a web address: one for each press of the
  // player's in the pane (a page's script may ask many times in one
  // gesture), none for another scheme (a file, a share, a program's own).
  void OpenOutside(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || !webkit_navigation_action_is_user_gesture(action)) return;
    if (!pressOpens_ || g_get_monotonic_time() > pressOpensUntil_) return;
    const char* scheme = g_uri_peek_scheme(uri);
    if (!scheme || (std::strcmp(scheme, "http") != 0 && std::strcmp(scheme, "https") != 0)) return;
    pressOpens_ = false;
    if (engine_.options().openExternal) engine_.options().openExternal(Utf8ToText(uri));
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self) {
    return static_cast<GtkWebView*>(self)->sink_.ViewContextMenu() ? FALSE : TRUE;
  }

  static gboolean Refuse(WebKitWebView*, gpointer, gpointer) { return TRUE; }
  static gboolean RefusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }
  static gboolean RefuseFullscreen(WebKitWebView*, gpointer) { return TRUE; }
  static gboolean RefuseFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
    webkit_file_chooser_request_cancel(request);
    return TRUE;
  }
  static gboolean RefuseColourChooser(WebKitWebView*, WebKitColorChooserRequest* request, gpointer) {
    webkit_color_chooser_request_cancel(request);
    return TRUE;
  }
  static gboolean RefuseOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkRectangle*, gpointer) {
    webkit_option_menu_close(menu);
    return TRUE;
  }
  static gboolean RefusePermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  static gboolean RefusePermissionQuery(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
  }
  static gboolean RefuseAuthentication(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
    webkit_authentication_request_cancel(request);
    return TRUE;
  }
  // Script dialogs are answered at once, as a player who says no would: an
  // alert goes, a confirmation and a prompt are refused, and a page that
  // asks before it is left is left (the client's next page goes on).
  static gboolean AnswerScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
      case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, FALSE); break;
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, TRUE); break;
      default: break;
    }
    return TRUE;
  }

  static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    auto* view = static_cast<GtkWebView*>(self);
    view->reported_ = true;
    view->holds_ = false;
    view->StopTimer();
    view->engine_.PagesChanged();
    view->engine_.Answered(view);
    view->sink_.ViewCrashed();
    view->engine_.CloseWhenIdle();
  }

  static gboolean OnDamage(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWebView*>(self)->dirty_ = true;
    static_cast<GtkWebView*>(self)->sink_.ViewPainted();
    return FALSE;
  }

  static gboolean OnTimeout(gpointer self) {
    auto* view = static_cast<GtkWebView*>(self);
    view->timer_ = 0;
    if (!view->reported_) {
      view->Fail(kNavigateErrorTimeout);
      if (view->web_) webkit_web_view_stop_loading(view->web_);
    }
    return G_SOURCE_REMOVE;
  }

  GtkWebEngine& engine_;
  WebViewSink& sink_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_ = nullptr;
  int32_t width_, height_;
  uint64_t serial_ = 0;
  int frames_ = 0;  // of the load running
  bool reported_ = true;
  bool holds_ = false;
  bool expectStart_ = false;  // the client's load has not started yet
  bool own_ = false;          // the load running is the page's own
  bool dirty_ = true;
  bool focused_ = false;
  guint timer_ = 0;
  // A press of the player's in the pane may open one window outside, until
  // `pressOpensUntil_` (GLib's monotonic time).
  static constexpr int64_t kPressOpensMicros = 3'000'000;
  bool pressOpens_ = false;
  int64_t pressOpensUntil_ = 0;
  std::optional<std::u16string> waiting_;  // the page to load once the engine is open
  std::optional<Picture> picture_;
  std::shared_ptr<GtkWebView*> self_ = std::make_shared<GtkWebView*>(this);
};

GtkWebEngine::~GtkWebEngine() {
  for (GtkWebView* v : views_) v->Teardown();
  if (settings_) g_object_unref(settings_);
  if (context_) g_object_unref(context_);
}

WebKitWebView* GtkWebEngine::Relative() const {
  for (GtkWebView* v : views_)
    if (v->web()) return v->web();
  return nullptr;
}

std::unique_ptr<WebView> GtkWebEngine::CreateView(WebViewSink& sink, int32_t width, int32_t height) {
  return std::make_unique<GtkWebView>(*this, sink, width, height);
}

void GtkWebEngine::OpenSoon() {
  if (opening_) return;
  opening_ = true;
  // The first step waits a pass: the loop's next pass redraws the screen
  // (the table's first frame never waits for GTK).
  std::weak_ptr<GtkWebEngine*> weak = self_;
  loop_.Post([weak] {
    if (auto self = weak.lock()) (*self)->Step(&GtkWebEngine::OpenGtk);
  });
}

void GtkWebEngine::Step(void (GtkWebEngine::*step)()) {
  std::weak_ptr<GtkWebEngine*> weak = self_;
  loop_.Post([weak, step] {
    if (auto self = weak.lock()) ((*self)->*step)();
  });
}

void GtkWebEngine::OpenFailed() {
  opening_ = false;
  std::vector<GtkWebView*> views = views_;
  for (GtkWebView* v : views)
    if (std::find(views_.begin(), views_.end(), v) != views_.end()) v->Opened(false);
}

void GtkWebEngine::CloseWhenIdle() {
  if (closePosted_ || !context_) return;
  closePosted_ = true;
  std::weak_ptr<GtkWebEngine*> weak = self_;
  loop_.Post([weak] {
    if (auto self = weak.lock()) {
      (*self)->closePosted_ = false;
      (*self)->CloseIfIdle();
    }
  });
}

void GtkWebEngine::CloseIfIdle() {
  Touched();
  if (!context_) return;
  for (GtkWebView* v : views_)
    if (v->HoldsPage()) return;
  // The views' pages share one web process, which ends with them (ended here
  // rather than when the engine gets round to it); the network process ends
  // with the context.
  for (GtkWebView* v : views_) v->Silence();
  if (WebKitWebView* web = Relative()) webkit_web_view_terminate_web_process(web);
  for (GtkWebView* v : views_) v->Teardown();
  g_object_unref(settings_);
  settings_ = nullptr;
  g_object_unref(context_);
  context_ = nullptr;
  memory_.Stop();
}

void GtkWebEngine::OpenGtk() {
  Touched();
  if (gtk_ == Gtk::Failed) return OpenFailed();
  if (gtk_ == Gtk::NotTried) {
    // GDK puts a process-wide handler on a broken X connection that ends the
    // process; the display's own connection keeps the handler it had.
    XIOErrorHandler previous = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(previous);
    bool opened = gtk_init_check(nullptr, nullptr);
    XSetIOErrorHandler(previous);
    if (!opened) {
      gtk_ = Gtk::Failed;
      std::fprintf(stderr, "quonvale: the web panes have no browser engine (GTK cannot open the display)\n");
      return OpenFailed();
    }
    gtk_ = Gtk::Open;
    broken_ = std::make_unique<bool>(false);
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
      // The engine's menus and input on offscreen windows can make requests
      // the X server refuses; they are ignored rather than ending the client,
      // and so is the connection's end (the server gone).
      gdk_x11_display_error_trap_push(display);
      XSetIOErrorExitHandler(
          gdk_x11_display_get_xdisplay(display), [](Display*, void* flag) { *static_cast<bool*>(flag) = true; },
          broken_.get());
    }
    pump_ = std::make_unique<GlibPump>(loop_, broken_.get());
  }
  Step(&GtkWebEngine::OpenContext);
}

void GtkWebEngine::OpenContext() {
  Touched();
  if (!context_) {
    // The page's process ends at the memory limit (the client's watch); the
    // panes then hear of it as of any end of the process. The engine's own
    // check of the same limit, which parses the process's memory map, stays
    // behind it at a long interval.
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, static_cast<guint>(options_.memoryLimitMb));
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, 30.0);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                               "memory-pressure-settings", memory, nullptr));
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // Every download is cancelled before anything of it is written.
    g_signal_connect(context_, "download-started", G_CALLBACK(OnDownload), this);
    settings_ = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings_, FALSE);
    webkit_settings_set_enable_webgl(settings_, FALSE);
    webkit_settings_set_enable_webaudio(settings_, FALSE);
    webkit_settings_set_enable_media_stream(settings_, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings_, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    ++openings_;
    memory_.Start();
  }
  Step(&GtkWebEngine::StartWaitingView);
}

void GtkWebEngine::StartWaitingView() {
  Touched();
  // One step a pass: a waiting view makes its web view, and on a later
  // pass starts its page (the first starts the engine's processes), once
  // the page started before it has its answer.
  if (pacing_) return;
  for (GtkWebView* v : views_) {
    if (!v->Waiting()) continue;
    if (v->HasWebView()) {
      pacing_ = v;
      pacingTimer_.SetEnabled(true);
      v->Opened(true);
      return;
    }
    v->MakeWebView();
    return Step(&GtkWebEngine::StartWaitingView);
  }
  opening_ = false;
}

void GtkWebEngine::OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  webkit_download_cancel(download);
  auto* engine = static_cast<GtkWebEngine*>(self);
  WebKitWebView* web = webkit_download_get_web_view(download);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  for (GtkWebView* v : engine->views_)
    if (web && v->web() == web) v->DownloadRefused(uri);
}

}  // namespace
}  // namespace qv

extern "C" {
__attribute__((visibility("default"))) qv::WebEngine* QvWebEngineMake(qv::EventLoop* loop,
                                                                      const qv::WebEngineOptions* options) {
  return new qv::GtkWebEngine(*loop, *options);
}

__attribute__((visibility("default"))) qv::WebEngineState QvWebEngineState(const qv::WebEngine* engine) {
  const auto* gtk = dynamic_cast<const qv::GtkWebEngine*>(engine);
  return gtk ? gtk->State() : qv::WebEngineState{};
}
}
