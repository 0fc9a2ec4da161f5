#include "platform/display/web_engine_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/text/gbk.h"

// Last: Xlib's macros.
#include <gdk/gdkx.h>

namespace qv {
namespace {

// GLib's default main context, polled by the client's loop.
class GlibPump {
 public:
  // `broken` set: GTK's display connection is gone, and its descriptor is
  // polled no more (the panes stay as they are).
  GlibPump(EventLoop& loop, const bool* broken) : loop_(loop), context_(g_main_context_default()), broken_(broken) {
    g_main_context_acquire(context_);
    id_ = loop_.AddPollSource(EventLoop::PollSource{
        [this](std::vector<pollfd>& fds) { return Prepare(fds); },
        [this](const std::vector<pollfd>& fds) { Dispatch(fds); }});
  }
  ~GlibPump() {
    loop_.RemovePollSource(id_);
    g_main_context_release(context_);
  }
  GlibPump(const GlibPump&) = delete;
  GlibPump& operator=(const GlibPump&) = delete;

 private:
  int Prepare(std::vector<pollfd>& fds) {
    if (*broken_) return -1;
    g_main_context_prepare(context_, &priority_);
    gint timeout = -1;
    gint n = 0;
    while ((n = g_main_context_query(context_, priority_, &timeout, polls_.data(), static_cast<gint>(polls_.size()))) >
           static_cast<gint>(polls_.size()))
      polls_.resize(static_cast<size_t>(n));
    count_ = n;
    for (gint i = 0; i < n; ++i) fds.push_back(pollfd{polls_[i].fd, static_cast<short>(polls_[i].events), 0});
    prepared_ = true;
    return timeout;
  }
  void Dispatch(const std::vector<pollfd>& fds) {
    if (!prepared_) return;
    prepared_ = false;
    for (gint i = 0; i < count_ && static_cast<size_t>(i) < fds.size(); ++i)
      polls_[i].revents = static_cast<gushort>(fds[i].revents);
    if (g_main_context_check(context_, priority_, polls_.data(), count_)) g_main_context_dispatch(context_);
  }

  EventLoop& loop_;
  GMainContext* context_;
  EventLoop::SourceId id_ = 0;
  std::vector<GPollFD> polls_ = std::vector<GPollFD>(16);
  gint count_ = 0;
  gint priority_ = 0;
  bool prepared_ = false;
  const bool* broken_;
};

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

class GtkWebView;

class GtkWebEngine final : public WebEngine {
 public:
  GtkWebEngine(EventLoop& loop, WebEngineOptions options, std::unique_ptr<bool> broken)
      : broken_(std::move(broken)), pump_(loop, broken_.get()), options_(std::move(options)) {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, static_cast<guint>(options_.memoryLimitMb));
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                               "memory-pressure-settings", memory, nullptr));
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    settings_ = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings_, FALSE);
    webkit_settings_set_enable_webgl(settings_, FALSE);
    webkit_settings_set_enable_webaudio(settings_, FALSE);
    webkit_settings_set_enable_media_stream(settings_, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings_, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  ~GtkWebEngine() override;

  std::unique_ptr<WebView> CreateView(WebViewSink& sink, int32_t width, int32_t height) override;

  const WebEngineOptions& options() const { return options_; }
  // The first view alive: later views share its engine process.
  WebKitWebView* Relative() const;
  void Add(GtkWebView* v) { views_.push_back(v); }
  void Remove(GtkWebView* v) { std::erase(views_, v); }

 private:
  std::unique_ptr<bool> broken_;
  GlibPump pump_;
  WebEngineOptions options_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  std::vector<GtkWebView*> views_;
};

class GtkWebView final : public WebView {
 public:
  GtkWebView(GtkWebEngine& engine, WebViewSink& sink, WebKitWebContext* context, WebKitSettings* settings,
             int32_t width, int32_t height)
      : engine_(engine), sink_(sink), width_(width), height_(height) {
    window_ = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    WebKitWebView* relative = engine.Relative();
    if (relative) {
      web_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relative, "settings", settings, nullptr));
    } else {
      web_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    }
    gtk_widget_set_size_request(GTK_WIDGET(web_), width, height);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_));
    g_signal_connect(web_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(web_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(web_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(web_, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(web_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(web_, "web-process-terminated", G_CALLBACK(OnTerminated), this);
    g_signal_connect(window_, "damage-event", G_CALLBACK(OnDamage), this);
    gtk_widget_show_all(window_);
    engine_.Add(this);
  }
  ~GtkWebView() override {
    engine_.Remove(this);
    StopTimer();
    if (idle_) g_source_remove(idle_);
    g_signal_handlers_disconnect_by_data(web_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    webkit_web_view_stop_loading(web_);
    gtk_widget_destroy(window_);
  }
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  WebKitWebView* web() const { return web_; }

  uint64_t Load(const std::u16string& url) override {
    ++serial_;
    reported_ = false;
    frames_ = 0;
    StopTimer();
    timer_ = g_timeout_add(static_cast<guint>(engine_.options().navigateTimeoutMs), OnTimeout, this);
    if (url.empty()) {
      // Nothing to load: the failure comes from the loop, as any other.
      if (!idle_) idle_ = g_idle_add(OnEmptyAddress, this);
      return serial_;
    }
    webkit_web_view_load_uri(web_, Utf8(url).c_str());
    return serial_;
  }

  void Resize(int32_t width, int32_t height) override {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    gtk_widget_set_size_request(GTK_WIDGET(web_), width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    dirty_ = true;
  }

  std::optional<Picture> Pixels() override {
    if (!dirty_ && picture_) return picture_;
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
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(web_));
    if (!gw) return;
    GdkEvent* ev = nullptr;
    switch (action) {
      case Control::PointerAction::Down:
      case Control::PointerAction::Up:
        if (action == Control::PointerAction::Down) Focus();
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
    guint keyval = KeyvalOf(keyCode);
    if (keyval) Press(keyval, GdkState(shift, 0));
  }
  void Character(char16_t ch) override {
    guint keyval = gdk_unicode_to_keyval(ch);
    if (keyval) Press(keyval, 0);
  }

 private:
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
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(web_));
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
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
  }

  void Fail(int32_t status) {
    if (reported_) return;
    reported_ = true;
    StopTimer();
    sink_.ViewFailed(serial_, status);
  }

  void Finished() {
    if (reported_) return;
    WebKitWebResource* resource = webkit_web_view_get_main_resource(web_);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const char* uri = webkit_web_view_get_uri(web_);
    bool http = uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"));
    guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    if (http && (status == 0 || status >= 400)) return Fail(status >= 400 ? static_cast<int32_t>(status)
                                                                           : kNavigateErrorNotFound);
    const char* mime = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    bool html = !mime || g_strrstr(mime, "html") != nullptr;
    reported_ = true;
    StopTimer();
    sink_.ViewLoaded(serial_, frames_, html);
  }

  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkWebView*>(self)->Finished();
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
    // A load stopped for a newer one is no failure of the newer one.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
    static_cast<GtkWebView*>(self)->Fail(StatusOf(error));
    return TRUE;  // no error page of the engine's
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
      // The engine asks for the main resource of every frame: the frames of
      // the page are counted here (the page's own counts as none).
      if (!view->reported_ && !webkit_response_policy_decision_is_main_frame_main_resource(response)) ++view->frames_;
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        // A download: nothing of it is kept.
        webkit_policy_decision_ignore(decision);
        if (webkit_response_policy_decision_is_main_frame_main_resource(response))
          view->Fail(kNavigateErrorNotFound);
        return TRUE;
      }
    }
    return FALSE;
  }

  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    static_cast<GtkWebView*>(self)->OpenOutside(action);
    return nullptr;  // no window of the engine's own
  }

  void OpenOutside(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // Only a link the player followed opens the desktop's browser.
    if (!uri || !webkit_navigation_action_is_user_gesture(action)) return;
    if (engine_.options().openExternal) engine_.options().openExternal(Utf8ToText(uri));
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self) {
    return static_cast<GtkWebView*>(self)->sink_.ViewContextMenu() ? FALSE : TRUE;
  }

  static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    auto* view = static_cast<GtkWebView*>(self);
    view->reported_ = true;
    view->StopTimer();
    view->sink_.ViewCrashed();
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
      webkit_web_view_stop_loading(view->web_);
    }
    return G_SOURCE_REMOVE;
  }

  static gboolean OnEmptyAddress(gpointer self) {
    auto* view = static_cast<GtkWebView*>(self);
    view->idle_ = 0;
    view->Fail(kNavigateErrorNotFound);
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
  bool dirty_ = true;
  bool focused_ = false;
  guint timer_ = 0;
  guint idle_ = 0;
  std::optional<Picture> picture_;
};

GtkWebEngine::~GtkWebEngine() {
  if (settings_) g_object_unref(settings_);
  if (context_) g_object_unref(context_);
}

WebKitWebView* GtkWebEngine::Relative() const { return views_.empty() ? nullptr : views_.front()->web(); }

std::unique_ptr<WebView> GtkWebEngine::CreateView(WebViewSink& sink, int32_t width, int32_t height) {
  return std::make_unique<GtkWebView>(*this, sink, context_, settings_, width, height);
}

}  // namespace

std::unique_ptr<WebEngine> OpenWebKitEngine(EventLoop& loop, WebEngineOptions options) {
  // GDK puts a process-wide handler on a broken X connection that ends the
  // process; the display's own connection keeps the handler it had.
  XIOErrorHandler previous = XSetIOErrorHandler(nullptr);
  XSetIOErrorHandler(previous);
  bool opened = gtk_init_check(nullptr, nullptr);
  XSetIOErrorHandler(previous);
  if (!opened) {
    std::fprintf(stderr, "quonvale: the web panes have no browser engine (GTK cannot open the display)\n");
    return nullptr;
  }
  auto broken = std::make_unique<bool>(false);
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(display)) {
    // The engine's menus and input on offscreen windows can make requests
    // the X server refuses; they are ignored rather than ending the client,
    // and so is the connection's end (the server gone).
    gdk_x11_display_error_trap_push(display);
    XSetIOErrorExitHandler(
        gdk_x11_display_get_xdisplay(display), [](Display*, void* flag) { *static_cast<bool*>(flag) = true; },
        broken.get());
  }
  return std::make_unique<GtkWebEngine>(loop, std::move(options), std::move(broken));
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
