// Windows of the client, headless.
//
// An in-memory model of top-level windows and what holds controls: every
// property the client reads or writes, the events it handles, the window
// handles and procedures, and the screen. A display backend draws this model;
// tests read and drive it.
//
// Units: a window's Left, Top, Width and Height are screen twips (15 to the
// pixel). A window or picture box measures its children in its ScaleMode:
// twips (`vbTwips`) or pixels (`vbPixels`). Geometry is kept as
// single-precision values, unrounded.
//
// Z-order within one container: windowed controls (picture boxes, list and
// text boxes, browsers, video controls) always stand above lightweight ones
// (images, labels, animated pictures); within each of the two layers the
// order is exactly what creation and the ZOrder calls made it.
//
// Lifetime: a window is loaded into the desktop (its Form_Load runs), shown,
// hidden and unloaded (its Form_Unload runs, its timers stop). An unloaded
// window, or a control-array member unloaded at run time, is freed only when
// no event is being handled any more, so a handler may unload its own window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_picture.h"
#include "platform/os/window_directory.h"

namespace qv {

class Control;
class Desktop;
class WebEngine;
class EventLoop;
class TimerControl;
class Window;

// Tells the desktop that something a display shows changed (see
// Desktop::Revision).
inline void NoteChange(Desktop& d);

constexpr float kTwipsPerPixel = 15.0f;

enum ScaleModeValue : int16_t { vbTwips = 1, vbPixels = 3 };
enum WindowStateValue : int16_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

// Mouse buttons and shift states of the mouse and key events.
enum MouseButtonValue : int16_t { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftValue : int16_t { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

struct Font {
  std::u16string name = u"宋体";
  float size = 9.0f;  // points
  bool bold = false;
  int16_t charset = 134;  // GB2312
  friend bool operator==(const Font&, const Font&) = default;
};

// A rectangle in pixels, right and bottom edges excluded.
struct RectPx {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const RectPx&, const RectPx&) = default;
};

// A window's shape: the union of its rectangles (window pixels). A window
// without a region is its whole rectangle.
struct Region {
  std::vector<RectPx> rects;
  bool Contains(int32_t x, int32_t y) const;
};

// What the machine's screen and system report.
struct ScreenInfo {
  int32_t widthPx = 1280;
  int32_t heightPx = 1024;
  int32_t bitsPerPixel = 32;
  int32_t platformId = 2;  // the NT family
  int32_t majorVersion = 6;
  int32_t minorVersion = 1;
};

// The children of one container, in two layers, each back to front.
class ChildStack {
 public:
  void Add(Control* c);  // on top of its layer
  void Remove(const Control* c);
  void ToFront(Control* c);
  void ToBack(Control* c);
  // Position among all siblings, 0 = frontmost; -1 when not a child.
  int Position(const Control* c) const;
  // Frontmost first.
  std::vector<Control*> FrontToBack() const;
  // Back to front.
  std::vector<Control*> BackToFront() const;
  size_t Size() const { return light_.size() + windowed_.size(); }

 private:
  std::vector<Control*>& LayerOf(const Control* c);
  std::vector<Control*> light_;     // back to front
  std::vector<Control*> windowed_;  // back to front
};

// A window or a picture box: something that holds controls.
class Container {
 public:
  virtual ~Container();
  ChildStack& Children() { return children_; }
  const ChildStack& Children() const { return children_; }
  virtual Window& OwnerWindow() = 0;
  // Units of the children's geometry per pixel: 15 (twips) or 1 (pixels).
  virtual float UnitsPerPixel() const = 0;
  // Top left corner of the inner area, in window pixels.
  virtual float InnerLeftPx() const = 0;
  virtual float InnerTopPx() const = 0;
  // Whether the container and everything around it are shown / enabled.
  virtual bool Shown() const = 0;
  virtual bool PassesInput() const = 0;

 protected:
  // The container goes away before its children: they become children of
  // the window itself.
  void ReleaseChildren();

 private:
  ChildStack children_;
};

// A drawing call on a window's surface.
struct PaintCall {
  Picture picture;
  float x = 0, y = 0, width = 0, height = 0;            // destination, scale units
  float srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;  // source, scale units
};

class Window : public Container, public PictureTarget {
 public:
  Window(Desktop& desktop, std::u16string name);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Desktop& desktop() const { return desktop_; }
  // The design name of the window class ("MainForm", "frmSpeakBox", ...).
  const std::u16string& Name() const { return name_; }
  int32_t hWnd() const { return hWnd_; }
  bool IsLoaded() const { return loaded_; }

  // Outer rectangle, screen twips. A change of size raises Resize.
  float Left() const { return left_; }
  float Top() const { return top_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetLeft(float v) { left_ = v, NoteChange(desktop_); }
  void SetTop(float v) { top_ = v, NoteChange(desktop_); }
  void SetWidth(float v);
  void SetHeight(float v);
  void Move(float left, float top, float width, float height);

  int16_t ScaleMode() const { return scaleMode_; }
  void SetScaleMode(int16_t mode) { scaleMode_ = mode == vbPixels ? vbPixels : vbTwips, NoteChange(desktop_); }
  // The inner area in scale units (the windows have no border of their own).
  float ScaleWidth() const { return width_ / UnitsPerTwip(); }
  float ScaleHeight() const { return height_ / UnitsPerTwip(); }

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string v) { caption_ = std::move(v), NoteChange(desktop_); }
  const std::u16string& Tag() const { return tag_; }
  void SetTag(std::u16string v) { tag_ = std::move(v); }
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& p) override { picture_ = p, NoteChange(desktop_); }
  const Picture& Icon() const { return icon_; }
  void SetIcon(const Picture& p) { icon_ = p, NoteChange(desktop_); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  const Font& GetFont() const { return font_; }
  Font& FontRef() { return NoteChange(desktop_), font_; }
  Colour ForeColor() const { return foreColor_; }
  void SetForeColor(Colour c) { foreColor_ = c, NoteChange(desktop_); }
  Colour BackColor() const { return backColor_; }
  void SetBackColor(Colour c) { backColor_ = c, NoteChange(desktop_); }
  bool AutoRedraw() const { return autoRedraw_; }
  void SetAutoRedraw(bool v) { autoRedraw_ = v; }

  // Visible: shown modeless or hidden. The first showing raises Resize.
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Runs Form_Unload; unless it cancels, hides the window, stops its timers
  // and removes it from the loaded windows. Returns false when cancelled.
  bool Unload();

  int16_t WindowState() const { return windowState_; }
  void SetWindowState(int16_t state);

  // The control that has the focus, or none.
  Control* ActiveControl() const { return activeControl_; }
  // Gives the window the focus: it becomes the desktop's active window and
  // comes to the front, with the keyboard focus on the screen. A window that
  // is not loaded, hidden or disabled cannot take it: run-time error 5.
  void SetFocus();

  // Set through the desktop's SetWindowPos / SetWindowLongA /
  // SetLayeredWindowAttributes / SetWindowRgn.
  bool Topmost() const { return topmost_; }
  int32_t ExStyle() const { return exStyle_; }
  bool Layered() const;
  int32_t Alpha() const { return alpha_; }  // 255 unless layered with alpha
  const Region* WindowRegion() const { return hasRegion_ ? &region_ : nullptr; }
  // How many moves by the title bar the system was asked to start.
  int MovesStarted() const { return movesStarted_; }

  // Drawing on the window's surface (kept for the renderer).
  void PaintPicture(const Picture& picture, float x, float y, float width, float height, float srcX,
                    float srcY, float srcWidth, float srcHeight);
  void Cls() { paintCalls_.clear(), NoteChange(desktop_); }
  const std::vector<PaintCall>& PaintCalls() const { return paintCalls_; }

  // Every control of the window, nested ones included, in creation order.
  const std::vector<Control*>& Controls() const { return controls_; }
  Control* FindControl(std::u16string_view name, int index = -1) const;

  // The ambient user mode the window gives the controls it hosts: true while
  // the program runs (every window of the client); a window that a designer
  // hosts says false, and its controls keep their design-time behaviour.
  virtual bool AmbientUserMode() const { return true; }

  // Container.
  Window& OwnerWindow() override { return *this; }
  float UnitsPerPixel() const override { return scaleMode_ == vbPixels ? 1.0f : kTwipsPerPixel; }
  float InnerLeftPx() const override { return 0; }
  float InnerTopPx() const override { return 0; }
  bool Shown() const override { return loaded_ && visible_ && windowState_ != vbMinimized; }
  bool PassesInput() const override { return Shown() && enabled_; }

  // Events of the window itself. X and Y of the mouse events are in the
  // window's scale units.
  virtual void Form_Load() {}
  virtual void Form_Unload(int16_t& /*cancel*/) {}
  virtual void Form_Resize() {}
  virtual void Form_KeyDown(int16_t& /*keyCode*/, int16_t /*shift*/) {}
  virtual void Form_KeyPress(int16_t& /*keyAscii*/) {}
  virtual void Form_MouseDown(int16_t /*button*/, int16_t /*shift*/, float /*x*/, float /*y*/) {}
  virtual void Form_MouseMove(int16_t /*button*/, int16_t /*shift*/, float /*x*/, float /*y*/) {}
  virtual void Form_MouseUp(int16_t /*button*/, int16_t /*shift*/, float /*x*/, float /*y*/) {}
  virtual void Form_Click() {}
  virtual void Form_DblClick() {}
  // The window manager's minimise, restore or close (SC_MINIMIZE, SC_RESTORE,
  // SC_CLOSE): by default the window procedure's system command; a window
  // with buttons of its own for them runs those instead.
  virtual void Form_SystemCommand(int32_t command);

 private:
  friend class Desktop;
  friend class Control;
  friend class TimerControl;

  float UnitsPerTwip() const { return scaleMode_ == vbPixels ? 1.0f / kTwipsPerPixel : 1.0f; }
  void RaiseResize();
  void StopTimers();

  Desktop& desktop_;
  std::u16string name_;
  int32_t hWnd_ = 0;
  bool loaded_ = false;
  bool everShown_ = false;
  float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int16_t scaleMode_ = vbTwips;
  std::u16string caption_;
  std::u16string tag_;
  Picture picture_;
  Picture icon_;
  bool enabled_ = true;
  bool visible_ = false;
  bool keyPreview_ = false;
  bool autoRedraw_ = false;
  Font font_;
  Colour foreColor_ = 0x000000;
  Colour backColor_ = 0x8000000F;  // the system's button face colour
  int16_t windowState_ = vbNormal;
  Control* activeControl_ = nullptr;
  bool topmost_ = false;
  int32_t exStyle_ = 0;
  int32_t alpha_ = 255;
  Colour layeredKey_ = 0;
  int32_t layeredFlags_ = 0;
  bool hasRegion_ = false;
  Region region_;
  int movesStarted_ = 0;
  int32_t wndProc_ = 0;
  std::vector<PaintCall> paintCalls_;
  std::vector<Control*> controls_;
  std::vector<TimerControl*> timers_;
};

// Window messages and constants the client uses (WM_SYSCOMMAND, SC_MINIMIZE,
// SC_RESTORE and the move by the title bar come with the window directory).
enum : uint32_t {
  WM_CLOSE = 0x0010,
  WM_NCLBUTTONDOWN = 0x00A1,
};
enum : int32_t {
  SC_MOVE = 0xF010,
  SC_MAXIMIZE = 0xF030,
  SC_CLOSE = 0xF060,
  HTCAPTION = 2,
  GWL_EXSTYLE = -20,
  GWL_WNDPROC = -4,
  WS_EX_TOPMOST = 0x00000008,
  WS_EX_LAYERED = 0x00080000,
  HWND_TOP = 0,
  HWND_BOTTOM = 1,
  HWND_TOPMOST = -1,
  HWND_NOTOPMOST = -2,
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOACTIVATE = 0x0010,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
  LWA_COLORKEY = 1,
  LWA_ALPHA = 2,
  HORZRES = 8,
  VERTRES = 10,
  BITSPIXEL = 12,
};

struct OsVersionInfo {
  int32_t platformId = 0;
  int32_t majorVersion = 0;
  int32_t minorVersion = 0;
};

// The screen, the loaded windows, the window procedures and the delivery of
// input. One per client.
class Desktop {
 public:
  using WndProc = std::function<int32_t(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam)>;

  explicit Desktop(EventLoop& loop, ScreenInfo screen = {});
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  EventLoop& loop() const { return loop_; }

  // The screen; configurable (tests, a headless run); a display backend puts
  // the real screen here.
  ScreenInfo screen;
  float ScreenWidthTwips() const { return static_cast<float>(screen.widthPx) * kTwipsPerPixel; }
  float ScreenHeightTwips() const { return static_cast<float>(screen.heightPx) * kTwipsPerPixel; }
  int32_t GetDeviceCaps(int32_t index) const;
  OsVersionInfo GetVersionExA() const;

  // The program's resources.
  ResourceStore resources;

  // The browser engine behind the web panes, when a display has one (see
  // platform/ui/web_browser.h); none headless.
  WebEngine* webEngine = nullptr;

  // --- Windows ---
  // Makes `window` loaded: it joins the loaded windows and its Form_Load
  // runs. The desktop owns it until it is unloaded.
  Window& Load(std::unique_ptr<Window> window);
  // Loaded windows, in load order.
  std::vector<Window*> Windows() const;
  Window* Find(int32_t hWnd) const;
  // The first loaded window of that name, in load order.
  Window* FindByName(std::u16string_view name) const;
  std::vector<Window*> FindByCaption(std::u16string_view caption) const;
  Window* FindByTag(std::u16string_view tag) const;
  // Top-level windows, frontmost first (topmost ones before the others).
  std::vector<int32_t> StackingOrder() const;
  Window* ActiveWindow() const { return Find(activeWindow_); }
  // Counts the times a window was activated (shown, focused): a display
  // gives the active window the keyboard focus when it changes.
  uint64_t Activations() const { return activations_; }
  // The modal window (a message box): while it is loaded a display gives
  // input to it alone. 0: none.
  int32_t ModalWindow() const { return Find(modal_) ? modal_ : 0; }
  void SetModalWindow(int32_t hWnd) { modal_ = hWnd; }
  // The program's main window (the table): every other window of the
  // program belongs to it, and a display keeps them in front of it. 0: none.
  int32_t MainWindow() const { return Find(main_) ? main_ : 0; }
  void SetMainWindow(int32_t hWnd) { main_ = hWnd; }

  // The model's revision: raised by every change of what a display shows
  // (a window loaded, shown, hidden, moved, restacked or activated, a
  // property or picture of a window or control, the pixels of an outside
  // control). A display whose last drawing saw this revision has nothing
  // new to draw but the new frames below.
  uint64_t Revision() const { return revision_; }
  void Changed() { ++revision_; }
  // Raised instead of the revision when a video pane's new frame replaces
  // one of the same size and nothing else changed: a display redraws the
  // panes alone, without building the scene.
  uint64_t FrameRevision() const { return frameRevision_; }
  void FrameChanged() { ++frameRevision_; }

  // --- Window procedures and messages ---
  // Registers a procedure; the result is its address for SetWindowLongA and
  // CallWindowProcA.
  int32_t AddWndProc(WndProc proc);
  int32_t DefaultWndProc() const { return defaultProc_; }
  int32_t GetWindowLongA(int32_t hWnd, int32_t index) const;
  // Returns the previous value.
  int32_t SetWindowLongA(int32_t hWnd, int32_t index, int32_t value);
  int32_t CallWindowProcA(int32_t proc, int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);
  // Runs the window's procedure now.
  int32_t SendMessageA(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);
  // Runs it from the event loop; false when there is no such window.
  bool PostMessageA(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);
  // The loaded window with this caption, or 0 (windows of other programs
  // are found through the window directory).
  int32_t FindWindowA(std::u16string_view title) const;
  bool SetWindowPos(int32_t hWnd, int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                    int32_t flags);
  bool SetLayeredWindowAttributes(int32_t hWnd, Colour key, int32_t alpha, int32_t flags);
  // An empty optional removes the region.
  bool SetWindowRgn(int32_t hWnd, const Region* region, bool redraw);
  void ReleaseCapture() {}

  // --- Events ---
  // While a scope is open an event is being handled; windows and controls
  // unloaded meanwhile are freed when the outermost scope closes.
  class EventScope {
   public:
    explicit EventScope(Desktop& d) : d_(d) { ++d_.eventDepth_; }
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    Desktop& d_;
  };
  void Retire(std::unique_ptr<Control> control);

  // --- Input, as the display delivers it ---
  // Input to a window that is not shown or not enabled, or to a control that
  // is not visible or not enabled (itself or a container), is dropped: the
  // functions then return false. Mouse X and Y are twips from the control's
  // own top left corner.
  bool CanReceive(const Window& w) const { return w.PassesInput(); }
  bool CanReceive(const Control& c) const;
  bool MouseDown(Control& c, int16_t button, int16_t shift, float x, float y);
  bool MouseMove(Control& c, int16_t button, int16_t shift, float x, float y);
  bool MouseUp(Control& c, int16_t button, int16_t shift, float x, float y);
  // The mouse wheel turned `steps` over the control (no event of the
  // model; controls that show outside content take it).
  bool MouseWheel(Control& c, int32_t steps, int16_t shift, float x, float y);
  bool Click(Control& c);
  bool DblClick(Control& c);
  // The window's own surface; X and Y in twips from its top left corner.
  bool FormMouseDown(Window& w, int16_t button, int16_t shift, float x, float y);
  bool FormMouseMove(Window& w, int16_t button, int16_t shift, float x, float y);
  bool FormMouseUp(Window& w, int16_t button, int16_t shift, float x, float y);
  bool FormClick(Window& w);
  bool FormDblClick(Window& w);
  // The window manager's minimise, restore, close or move (the new place in
  // twips), as the window's own buttons and title bar would do them.
  bool SystemCommand(Window& w, int32_t command);
  bool SystemMove(Window& w, float left, float top);
  // Keys go to the window with key preview first, then to the focused
  // control (or to the window when no control has the focus). A handler
  // that sets the code to 0 ends the key there.
  bool KeyDown(Window& w, int16_t keyCode, int16_t shift);
  bool KeyPress(Window& w, int16_t keyAscii);
  // Moves the focus; a control that cannot take it is the run-time error 5.
  void SetFocus(Control& c);
  // The topmost visible, enabled control of `w` under (x, y) (twips from the
  // window's top left corner), or none for the window's own surface.
  Control* HitTest(const Window& w, float x, float y) const;

 private:
  friend class Window;
  int32_t NewHandle() { return nextHandle_ += 4; }
  bool Unload(Window& w);
  void BringToFront(Window& w);
  int32_t RunDefault(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);
  void Sweep();

  EventLoop& loop_;
  int32_t nextHandle_ = 0x100;
  std::vector<std::unique_ptr<Window>> loaded_;
  std::vector<int32_t> stacking_;  // frontmost first
  int32_t activeWindow_ = 0;
  uint64_t activations_ = 0;
  uint64_t revision_ = 0;
  uint64_t frameRevision_ = 0;
  int32_t modal_ = 0;
  int32_t main_ = 0;
  std::map<int32_t, WndProc> procs_;
  int32_t nextProc_ = 0x10000;
  int32_t defaultProc_ = 0;
  int eventDepth_ = 0;
  std::vector<std::unique_ptr<Window>> deadWindows_;
  std::vector<std::unique_ptr<Control>> deadControls_;
};

inline void NoteChange(Desktop& d) { d.Changed(); }

}  // namespace qv
