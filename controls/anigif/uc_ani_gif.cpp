#include "controls/anigif/uc_ani_gif.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"
#include "platform/ui/ui_window.h"

namespace qv {

namespace {

// The bytes of a file: none when it is empty, cannot be read whole or is
// larger than a picture may be; `opened` says whether it could be opened.
std::vector<uint8_t> ReadWholeFile(const std::u16string& name, bool* opened = nullptr) {
  std::ifstream in(TextToUtf8(name), std::ios::binary | std::ios::ate);
  if (opened) *opened = static_cast<bool>(in);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxSurfaceBytes) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

// The pen of the frame a designer's host shows around the control: dotted
// (3 pixels on, 3 off, the gaps left alone) in the system's window frame
// colour (0x80000006), black.
constexpr Rgb kDesignFrameColour = 0x000000;
constexpr int32_t kDotOn = 3, kDotPeriod = 6;

// The dotted outline of the whole surface, clockwise from its top left
// corner with the pattern running on round the corners.
void DrawDottedFrame(RgbSurface& s) {
  if (s.width <= 0 || s.height <= 0) return;
  int64_t step = 0;
  auto dot = [&](int32_t x, int32_t y) {
    if (step++ % kDotPeriod < kDotOn) s.Row(y)[x] = kDesignFrameColour;
  };
  const int32_t r = s.width - 1, b = s.height - 1;
  for (int32_t x = 0; x < r; ++x) dot(x, 0);
  for (int32_t y = 0; y < b; ++y) dot(r, y);
  for (int32_t x = r; x > 0; --x) dot(x, b);
  for (int32_t y = b; y > 0; --y) dot(0, y);
  // A line or a single pixel: the walk above left its last pixel.
  if (r == 0 || b == 0) dot(r, b);
}

// A picture of GIF bytes: its first frame's colours as our decoder gives
// them, and the bytes themselves.
Picture LoadPictureFromBytes(std::vector<uint8_t> bytes) {
  GifPicture gif;
  if (LoadGifPicture(gif, bytes) == 0) return {};
  const GifFrame& f = gif.Frame(1);
  Palette pal{};
  const auto& table = gif.m_aColorTables[static_cast<size_t>(f.colorTable)].entries;
  std::copy_n(table.begin(), std::min<size_t>(table.size(), 256), pal);
  std::vector<Colour> pixels;
  pixels.reserve(static_cast<size_t>(f.width) * f.height);
  for (int32_t y = 0; y < f.height; ++y)
    for (int32_t x = 0; x < f.width; ++x) {
      Rgb c = pal[gif.strip.At(f.xOffset + x, y)];
      pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
  Picture p = Picture::WithPixels(f.width, f.height, std::move(pixels));
  p.gifBytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return p;
}

bool IsGifSignature(std::span<const uint8_t> b) {
  if (b.size() < 6) return false;
  std::string s;
  for (size_t i = 0; i < 6; ++i) s.push_back(static_cast<char>(std::tolower(b[i])));
  return s == "gif89a" || s == "gif87a";
}

}  // namespace

ucAniGIF::ucAniGIF(Container& parent, std::u16string name, Geometry g)
    : HostControl(ControlKind::AnimatedPicture, parent, std::move(name), g) {
  // UserControl_Initialize: MinFrameDelay 50, Stretch 1, DelayAnimation 1
  // are the members' own defaults.
  timer_ = std::make_unique<Timer>(window().desktop().loop(), 0, false);
  timer_->onTimer = [this] {
    if (timerMode_ == 2)
      DelayedLoadTimerProc();
    else
      AnimationTimerProc();
  };
}

ucAniGIF::~ucAniGIF() {
  // UserControl_Terminate.
  *alive_ = false;
  ClearGif();
  // Destroyed by a handler of its own timer: the timer goes once the
  // handler has returned.
  if (timer_->InHandler()) {
    timer_->SetEnabled(false);
    std::shared_ptr<Timer> keep(timer_.release());
    window().desktop().loop().Post([keep] {});
  }
}

float ucAniGIF::UnitsPerPixel() const { return container().UnitsPerPixel(); }

// --- Loading ---

int32_t ucAniGIF::LoadGif() {
  ClearGif();
  m_lLoops = 0;
  int32_t n = 0;
  if (!m_aGifBytes.empty()) {
    n = ScanGifBlocks(pic_, m_aGifBytes);
    m_lLoops = pic_.m_lLoops;
    if (n != 0) {
      if (!DecodeFrames(true))
        n = 0;
      else if (n == 1 && UserMode())
        Refresh();
    }
  }
  if (n == 0) {
    m_aGifBytes.clear();
    m_aGifBytes.shrink_to_fit();
    ClearGif();
  }
  return n;
}

void ucAniGIF::ClearGif() {
  NoteChange();
  StartStopTimer(0);
  m_lPlayState = 0;
  m_lCurFrame = 0;
  buildPending_ = false;
  pic_.Clear();
  paintedFrame_ = -1;  // another picture: nothing of it painted yet
}

bool ucAniGIF::DecodeFrames(bool firstPass) {
  const int32_t n = pic_.FrameCount();
  if (firstPass) {
    // A designer's host shows frame 1 alone.
    const bool run = UserMode();
    if (!PrepareStrip(pic_, !run)) return false;
    BuildFrames(pic_, m_aGifBytes, 1, 1);
    m_lCurFrame = 1;
    int32_t cx = RoundHalfEven(WidthPx()), cy = RoundHalfEven(HeightPx());
    ComputeStretch(pic_, m_lStretch, cx, cy, pic_.m_sngScaleX, pic_.m_sngScaleY);
    if (!run) {
      FinishBuild(false);
      return true;
    }
    if (m_lDelayMode != 0 && n > 1) {
      ApplyMirror(pic_, m_lMirror, true, false);
      buildPending_ = true;
      StartStopTimer(2);
      return true;
    }
  }
  if (n > 1) BuildFrames(pic_, m_aGifBytes, 2, n);
  FinishBuild(true);
  return true;
}

void ucAniGIF::FinishBuild(bool arm) {
  buildPending_ = false;
  const bool run = UserMode();
  ApplyMirror(pic_, m_lMirror, !run, false);
  // A designer's host keeps the bytes: they are saved with the window.
  if (!run) return;
  m_aGifBytes.clear();
  m_aGifBytes.shrink_to_fit();
  if (arm && !(m_lDelayMode & 2)) StartStopTimer(1);
}

void ucAniGIF::BuildPendingFrames() {
  if (!buildPending_) return;
  BuildFrames(pic_, m_aGifBytes, 2, pic_.FrameCount());
  FinishBuild(false);
}

bool ucAniGIF::LoadedFramesResize() {
  if (m_lStretch == 1 || m_lStretch == 3 || m_lStretch == 4) UserControl_Resize();
  return true;
}

bool ucAniGIF::LoadAnimatedGIF_Array(std::span<const uint8_t> bytes) {
  m_aGifBytes.assign(bytes.begin(), bytes.end());
  lastLoad_ = m_aGifBytes;
  hasLoad_ = true;
  return LoadGif() != 0 && LoadedFramesResize();
}

bool ucAniGIF::LoadAnimatedGIF_File(const std::u16string& fileName) {
  // A file that cannot be read leaves no bytes: the load fails and empties
  // the control. Under a designer a file that cannot be opened leaves the
  // bytes the control keeps, which load again.
  bool opened = false;
  std::vector<uint8_t> bytes = ReadWholeFile(fileName, &opened);
  if (opened || UserMode()) m_aGifBytes = std::move(bytes);
  return LoadGif() != 0 && LoadedFramesResize();
}

void ucAniGIF::LoadAnimatedGIF_Remote(const std::u16string& remotePath) {
  if (remotePath.empty()) return;
  std::u16string path = remotePath;
  if (path.rfind(u"file://", 0) == 0)
    path = path.substr(7);
  else if (path.rfind(u"file:", 0) == 0)
    path = path.substr(5);
  else if (path.find(u"://") != std::u16string::npos) {
    if (auto h = events.RemoteGifFailed) h();
    return;
  }
  window().desktop().loop().Post([this, alive = alive_, path] {
    if (!*alive) return;
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    std::ifstream probe(TextToUtf8(path), std::ios::binary);
    if (!probe)
      UserControl_AsyncReadProgress(0);
    else
      UserControl_AsyncReadComplete(std::move(bytes));
  });
}

void ucAniGIF::UserControl_AsyncReadComplete(std::vector<uint8_t> bytes) {
  if (bytes.size() < 15 || !IsGifSignature(bytes)) {
    if (auto h = events.RemoteGifFailed) h();
    return;
  }
  const float upp = UnitsPerPixel();
  bool cancel = false;
  if (auto h = events.RemoteGifLoaded) {
    auto w = static_cast<int32_t>(std::floor((bytes[6] | bytes[7] << 8) * upp));
    auto ht = static_cast<int32_t>(std::floor((bytes[8] | bytes[9] << 8) * upp));
    h(w, ht, cancel);
  }
  if (cancel) return;
  m_aGifBytes = std::move(bytes);
  if (LoadGif() != 0) LoadedFramesResize();
}

void ucAniGIF::UserControl_AsyncReadProgress(int32_t status) {
  if (status != 0) return;
  if (auto h = events.RemoteGifFailed) h();
}

// --- Properties ---

Picture ucAniGIF::AnimatedGIF() const {
  if (m_lCurFrame == 0) return {};
  std::vector<uint8_t> bytes = EncodeFrameAsGif(pic_, m_lCurFrame);
  if (bytes.empty()) return {};
  return LoadPictureFromBytes(std::move(bytes));
}

void ucAniGIF::SetAnimatedGIF(const Picture& aGif) {
  if (aGif.gifBytes)
    m_aGifBytes = *aGif.gifBytes;
  else
    m_aGifBytes.clear();
  lastLoad_ = m_aGifBytes;
  hasLoad_ = !m_aGifBytes.empty();
  if (LoadGif() != 0 && !UserMode()) {
    // Under a designer the control takes the picture's size, once, and
    // shows it unscaled.
    const int32_t stretch = m_lStretch;
    m_lStretch = 4;
    UserControl_Resize();
    m_lStretch = stretch;
    pic_.m_sngScaleX = pic_.m_sngScaleY = 1.0f;
  }
  Refresh();
}

int32_t ucAniGIF::ActualWidth() const { return static_cast<int32_t>(std::floor(pic_.m_lWidth * UnitsPerPixel())); }
int32_t ucAniGIF::ActualHeight() const {
  return static_cast<int32_t>(std::floor(pic_.m_lHeight * UnitsPerPixel()));
}

void ucAniGIF::SetStretch(int32_t newScale) {
  if (newScale < 0 || newScale > 4 || newScale == m_lStretch) return;
  const int32_t was = m_lPlayState;
  SetAction(2);
  m_lStretch = newScale;
  UserControl_Resize();
  if (was == 1)
    Resume();
  else
    Refresh();
}

void ucAniGIF::Resume() {
  // Frames still waiting for their build get it back first.
  StartStopTimer(buildPending_ ? 2 : 1);
}

void ucAniGIF::SetMinFrameDelay(int32_t delay) {
  m_iMinDelay = static_cast<int16_t>(std::clamp(delay, 10, 32700));
}

void ucAniGIF::SetLoops(int32_t count) {
  if (count == m_lLoops) return;
  // The absolute value; -2^31 has none in 32 bits and stores 2^31 - 1.
  m_lLoops = count == INT32_MIN ? INT32_MAX : std::abs(count);
}

int32_t ucAniGIF::LoopsRemaining() const {
  if (m_lCurFrame == 0) return -1;
  if (m_lLoops == 0) return 0;
  return static_cast<int32_t>(m_lLoops - m_iLoopsDone);
}

void ucAniGIF::SetMirrored(int32_t style) {
  if (style < 0 || style > 3) return;
  if (m_lCurFrame == 0) {
    m_lMirror = style;
    return;
  }
  if (style == m_lMirror) return;
  const int32_t was = m_lPlayState;
  SetAction(2);
  // Built frames take the style now; frames still waiting for their build
  // take it when they are built. Under a designer there is frame 1 alone and
  // no composite.
  const bool run = UserMode();
  ApplyMirror(pic_, style, !run, run);
  m_lMirror = style;
  if (was == 1)
    Resume();
  else
    Refresh();
}

void ucAniGIF::SetAction(int32_t act) {
  if (m_lCurFrame == 0 || !UserMode()) return;
  switch (act) {
    case 0:
      StartStopTimer(0);
      m_iLoopsDone = 0;
      m_lCurFrame = 0;
      buildPending_ = false;
      Refresh();
      break;
    case 1:
      StartStopTimer(1);
      break;
    case 2:
      if (m_lPlayState == 1 || m_lPlayState == 2) {
        StartStopTimer(0);
        m_lPlayState = 2;
      }
      break;
    case 3:
      StartStopTimer(0);
      BuildPendingFrames();
      m_lCurFrame = m_lCurFrame >= pic_.FrameCount() ? 1 : m_lCurFrame + 1;
      m_lPlayState = 2;
      Refresh();
      break;
    case 4:
      StartStopTimer(0);
      m_iLoopsDone = 0;
      m_lCurFrame = 1;
      Refresh();
      StartStopTimer(1);
      break;
    default:
      break;
  }
}

void ucAniGIF::SetDelayAnimation(int32_t mode) {
  if (mode < 0 || mode > 3 || mode == m_lDelayMode) return;
  m_lDelayMode = mode;
}

void ucAniGIF::SetMouseIcon(const Picture& mousePic) {
  HostControl::SetMouseIcon(mousePic);
  if (mousePic.IsNothing()) SetMousePointer(0);
}

// --- Timers ---

int32_t ucAniGIF::FrameInterval() const {
  const int32_t delay = pic_.Frame(m_lCurFrame).delay;
  return delay >= m_iMinDelay ? delay : m_iMinDelay;
}

void ucAniGIF::ArmTimer(int mode, int32_t intervalMs) {
  timerMode_ = mode;
  timer_->SetEnabled(false);
  timer_->SetInterval(intervalMs);
  timer_->SetEnabled(true);
}

bool ucAniGIF::StartStopTimer(int mode) {
  if (mode == 0) {
    if (timer_) timer_->SetEnabled(false);
    m_lPlayState = 0;
    return false;
  }
  if (m_lPlayState == 1) return false;
  m_lPlayState = 0;
  if (m_lCurFrame == 0 || !UserMode() || (pic_.FrameCount() <= 1 && mode != 2)) return false;
  // The timers belong to the container window: none while it is not loaded.
  if (!window().IsLoaded()) return false;
  if (mode == 1) {
    // A pause stopped the delayed build: the frames are built before they
    // are shown.
    BuildPendingFrames();
    ArmTimer(1, FrameInterval());
  } else {
    ArmTimer(2, 20);
  }
  m_lPlayState = 1;
  return true;
}

void ucAniGIF::AnimationTimerProc() {
  timer_->SetEnabled(false);
  const int32_t n = pic_.FrameCount();
  if (m_lCurFrame == 0 || n == 0) return;
  bool wrapped = false;
  if (++m_lCurFrame > n) {
    m_lCurFrame = 1;
    wrapped = true;
  }
  bool rearm = true;
  if (n == 1) {
    m_iLoopsDone = 1;
    m_lPlayState = 0;
    rearm = false;
  } else if (wrapped && m_lLoops != 0) {
    if (++m_iLoopsDone == m_lLoops) {
      // Stop and blank (as Action 0); the repaint below shows it.
      StartStopTimer(0);
      m_lCurFrame = 0;
      buildPending_ = false;
      m_iLoopsDone = 0;
      rearm = false;
    }
  }
  Refresh();
  if (rearm) {
    ArmTimer(1, FrameInterval());
    m_lPlayState = 1;
    return;
  }
  // Last: the handler may reload or destroy the control.
  if (auto h = events.AnimationEnded) h();
}

void ucAniGIF::DelayedLoadTimerProc() {
  StartStopTimer(0);
  if (!buildPending_) return;
  DecodeFrames(false);
}

// --- The host's events ---

void ucAniGIF::UserControl_ReadProperties(const PropertyBag& bag) {
  m_aGifBytes = bag.ReadProperty<std::vector<uint8_t>>("GIF", {});
  m_iMinDelay = static_cast<int16_t>(bag.ReadProperty<int32_t>("Delay", 50));
  const int32_t stretch = bag.ReadProperty<int32_t>("Stretch", 1);
  m_lStretch = stretch >= 0 && stretch <= 4 ? stretch : 1;
  const int32_t delayLoad = bag.ReadProperty<int32_t>("DelayLoad", 1);
  m_lDelayMode = delayLoad == -1 ? 1 : std::clamp(delayLoad, 0, 3);
  m_lMirror = bag.ReadProperty<int32_t>("Mirror", 0) & 3;
  SetEnabled(bag.ReadProperty<int32_t>("Enabled", -1) != 0);
  HostControl::SetMouseIcon(bag.ReadProperty<Picture>("MouseIcon", Picture{}));
  SetMousePointer(static_cast<int16_t>(bag.ReadProperty<int32_t>("MousePointer", 0)));
  if (LoadGif() != 0) SetLoops(bag.ReadProperty<int32_t>("Loops", m_lLoops));
}

void ucAniGIF::UserControl_WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("GIF", m_aGifBytes);
  bag.WriteProperty("Delay", int32_t{m_iMinDelay});
  bag.WriteProperty("Stretch", m_lStretch);
  bag.WriteProperty("Loops", m_lLoops);
  bag.WriteProperty("DelayLoad", m_lDelayMode);
  bag.WriteProperty("Mirror", m_lMirror);
  bag.WriteProperty("MouseIcon", MouseIcon());
  bag.WriteProperty("MousePointer", int32_t{MousePointer()});
  bag.WriteProperty("Enabled", Enabled() ? -1 : 0);
}

void ucAniGIF::CopyFrom(const Control& other) {
  HostControl::CopyFrom(other);
  if (auto* o = dynamic_cast<const ucAniGIF*>(&other)) {
    PropertyBag bag;
    o->UserControl_WriteProperties(bag);
    UserControl_ReadProperties(bag);
  }
}

void ucAniGIF::UserControl_Resize() {
  if (m_lCurFrame == 0 || resizing_) return;
  int32_t cx = RoundHalfEven(WidthPx()), cy = RoundHalfEven(HeightPx());
  ComputeStretch(pic_, m_lStretch, cx, cy, pic_.m_sngScaleX, pic_.m_sngScaleY);
  // The size change below raises Resize again; it does nothing.
  resizing_ = true;
  HostControl::SetWidth(static_cast<float>(cx) * UnitsPerPixel());
  HostControl::SetHeight(static_cast<float>(cy) * UnitsPerPixel());
  resizing_ = false;
}

void ucAniGIF::Refresh() {
  if (Visible() && container().Shown()) {
    UserControl_Paint();
  } else {
    NoteChange();
    paintSkipped_ = true;
  }
}

void ucAniGIF::UserControl_Paint() {
  NoteChange();
  paintSkipped_ = false;
  onWhiteStale_ = true;
  const int32_t w = RoundHalfEven(WidthPx()), h = RoundHalfEven(HeightPx());
  if (surface_.width != w || surface_.height != h) {
    if (!surface_.Create(w, h)) return;
  }
  if (paintBackground)
    paintBackground(surface_);
  else
    FillPixels(surface_.px.data(), surface_.px.size(), 0u);
  paintedFrame_ = m_lCurFrame;
  if (m_lCurFrame != 0) {
    PaintCurrentFrame(pic_, m_lCurFrame, surface_);
    if (m_lCurFrame == pic_.FrameCount())
      if (auto handler = events.LastFrameShown) {
        // The handler may destroy the control.
        const auto alive = alive_;
        handler(m_lCurFrame);
        if (!*alive) return;
      }
  }
  if (!UserMode()) DrawDottedFrame(surface_);
}

const RgbSurface& ucAniGIF::OnWhite() {
  // Painting a frame again gives the same picture (the disposal's saved
  // area lives for one paint), so a second paint on white shows its
  // transparency; a blank control is transparent all over.
  if (!onWhiteStale_ || paintBackground) return onWhite_;
  onWhiteStale_ = false;
  const int32_t w = surface_.width, h = surface_.height;
  if ((onWhite_.width != w || onWhite_.height != h) && !onWhite_.Create(w, h)) return onWhite_;
  std::fill(onWhite_.px.begin(), onWhite_.px.end(), 0xFFFFFFu);
  if (paintedFrame_ > 0) PaintCurrentFrame(pic_, paintedFrame_, onWhite_);
  if (!UserMode()) DrawDottedFrame(onWhite_);
  return onWhite_;
}

void ucAniGIF::UserControl_Show() { StartStopTimer(1); }

void ucAniGIF::UserControl_Hide() { SetAction(2); }

void ucAniGIF::SetVisible(bool v) {
  const bool was = Visible();
  HostControl::SetVisible(v);
  // Shown again: a repaint skipped while hidden comes now, as the paint
  // message of a window that is shown.
  if (v && !was && paintSkipped_ && container().Shown()) UserControl_Paint();
  if (v && !was)
    UserControl_Show();
  else if (!v && was)
    UserControl_Hide();
}

void ucAniGIF::SetWidth(float v) {
  HostControl::SetWidth(v);
  UserControl_Resize();
}

void ucAniGIF::SetHeight(float v) {
  HostControl::SetHeight(v);
  UserControl_Resize();
}

void ucAniGIF::UserControl_MouseDown(int16_t button, int16_t shift, float x, float y) {
  RaiseMouseDown(button, shift, std::floor(x * UnitsPerPixel()), std::floor(y * UnitsPerPixel()));
}

void ucAniGIF::UserControl_MouseUp(int16_t button, int16_t shift, float x, float y) {
  RaiseMouseUp(button, shift, std::floor(x * UnitsPerPixel()), std::floor(y * UnitsPerPixel()));
}

void ucAniGIF::UserControl_MouseMove(int16_t button, int16_t shift, float x, float y) {
  RaiseMouseMove(button, shift, std::floor(x * UnitsPerPixel()), std::floor(y * UnitsPerPixel()));
}

// What an animated picture shows now, for the display: its surface, with
// the transparent pixels seeing through to what lies behind it; nothing
// before its first frame.
std::optional<Picture> AnimatedFrame(const Control& control) {
  const auto* shown = dynamic_cast<const ucAniGIF*>(&control);
  if (!shown || shown->CurrentFrame() == 0) return std::nullopt;
  // The screen asks for the picture as a system's paint message would: a
  // control whose last paint is older than its frame (a load shows frame 1
  // without painting it; the animation paints from frame 2 on) paints now.
  auto* gif = const_cast<ucAniGIF*>(shown);
  if (gif->PaintPending()) gif->UserControl_Paint();
  if (gif->Surface().Empty()) return std::nullopt;
  const RgbSurface& s = gif->Surface();
  const RgbSurface& white = gif->OnWhite();
  const bool clear = white.px.size() == s.px.size();
  std::vector<Colour> px(s.px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    uint32_t rgb = s.px[i];
    px[i] = clear && white.px[i] != rgb ? Picture::kSeeThrough
                                        : ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
  return Picture::WithPixels(s.width, s.height, std::move(px));
}

}  // namespace qv
