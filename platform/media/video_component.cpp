#include "platform/media/video_component.h"

#include <algorithm>
#include <array>

#include "platform/media/bmp.h"
#include "platform/media/camera_pipeline.h"
#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"

namespace qv {

namespace {
constexpr int16_t kMaxChannels = 8;
constexpr int32_t kBarWidth = 20;
constexpr int32_t kPixelsPerFrame = 4;
// White, yellow, cyan, green, magenta, red, blue, black (0x00BBGGRR).
constexpr std::array<Colour, 8> kBars = {0xFFFFFF, 0x00FFFF, 0xFFFF00, 0x00FF00,
                                         0xFF00FF, 0x0000FF, 0xFF0000, 0x000000};
}  // namespace

CameraChoice VideoCameraNamed(std::string_view name) {
  if (name.empty()) return {VideoCamera::Webcam, {}};
  if (name == "pattern") return {VideoCamera::Pattern, {}};
  if (name == "model") return {VideoCamera::Model, {}};
  if (name == "none") return {VideoCamera::None, {}};
  if (name == "busy") return {VideoCamera::Busy, {}};
  return {VideoCamera::Device, std::string(name)};
}

namespace {
// The pattern's colours: every row alike, each written once (the camera
// makes one on every capture).
std::vector<Colour> PatternPixels(uint32_t n) {
  Colour row[kPatternWidth];
  const uint32_t shift = (n % kPatternWidth) * kPixelsPerFrame;
  for (int32_t x = 0; x < kPatternWidth; ++x) row[x] = kBars[(static_cast<uint32_t>(x) + shift) % kPatternWidth / kBarWidth];
  std::vector<Colour> pixels;
  pixels.reserve(static_cast<size_t>(kPatternWidth) * kPatternHeight);
  for (int32_t y = 0; y < kPatternHeight; ++y) pixels.insert(pixels.end(), row, row + kPatternWidth);
  return pixels;
}
}  // namespace

VideoBytes PatternFrame(uint32_t n) { return EncodeBmp24(kPatternWidth, kPatternHeight, PatternPixels(n)); }

namespace {
// A frame in place of one of the same size changes the pane's pixels alone;
// the first frame, or one of another size, changes its place in the scene.
void NoteFrame(Desktop& desktop, const Picture& before, int32_t width, int32_t height) {
  if (before.HasPixels() && before.width == width && before.height == height)
    desktop.FrameChanged();
  else
    desktop.Changed();
}
}  // namespace

void VideoEventSource::PostEvent(Control& control, std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  Desktop& desktop = control.window().desktop();
  desktop.loop().Post([alive, &desktop, fn = std::move(fn)] {
    if (alive.expired()) return;
    Desktop::EventScope scope(desktop);
    fn();
  });
}

// --- The camera ---

VideoCapture::VideoCapture(Container& parent, std::u16string name, Geometry g)
    : HostControl(ControlKind::VideoCapture, parent, std::move(name), g),
      timer_(parent.OwnerWindow().desktop().loop(), kCaptureIntervalMs, false) {
  timer_.onTimer = [this] { Capture(); };
}

VideoCapture::~VideoCapture() = default;  // the pipeline stops and joins its threads

void VideoCapture::OpenDevice() {
  deviceOpen_ = true;
  ++deviceOpens_;
}

void VideoCapture::CloseDevice() {
  StopCapture();
  deviceOpen_ = false;
}

int16_t VideoCapture::StartCapture() {
  switch (camera_.camera) {
    case VideoCamera::None:
      return kCaptureNoDevice;
    case VideoCamera::Busy:
      return kCaptureBusy;
    case VideoCamera::Model:
      if (!timer_.Enabled()) timer_.SetEnabled(true);
      return kCaptureStarted;
    case VideoCamera::Webcam:
    case VideoCamera::Device:
    case VideoCamera::Pattern:
      break;
  }
  if (!pipeline_)
    pipeline_ = std::make_unique<CameraPipeline>(
        window().desktop().loop(),
        [this](int32_t w, int32_t h, std::vector<Colour> pixels, VideoBytes& file) {
          TakeFrame(w, h, std::move(pixels), &file);
        });
  const auto source = camera_.camera == VideoCamera::Pattern  ? CameraPipeline::Source::Pattern
                      : camera_.camera == VideoCamera::Device ? CameraPipeline::Source::Device
                                                              : CameraPipeline::Source::Webcam;
  switch (pipeline_->Start(source, camera_.device, kPatternWidth, kPatternHeight, kCaptureFramesPerSecond)) {
    case CameraPipeline::Result::Started:
      return kCaptureStarted;
    case CameraPipeline::Result::Busy:
      return kCaptureBusy;
    case CameraPipeline::Result::NoDevice:
      break;
  }
  return kCaptureNoDevice;
}

void VideoCapture::StopCapture() {
  timer_.SetEnabled(false);
  if (pipeline_) pipeline_->Stop();
}

bool VideoCapture::Capturing() const { return timer_.Enabled() || (pipeline_ && pipeline_->Running()); }

void VideoCapture::Capture() { TakeFrame(kPatternWidth, kPatternHeight, PatternPixels(framesCaptured_)); }

// One picture from the camera, on the loop's thread: kept for the display and
// handed to FrameCaptured as a whole BMP file, the camera's own (`file`,
// written on its thread, left holding storage for a later file) or encoded
// here.
void VideoCapture::TakeFrame(int32_t width, int32_t height, std::vector<Colour> pixels, VideoBytes* file) {
  ++framesCaptured_;
  if (file && !file->empty())
    bmp_.swap(*file);
  else
    EncodeBmp24Into(bmp_, width, height, pixels);
  NoteFrame(window().desktop(), frame_, width, height);
  frame_ = Picture::WithPixels(width, height, std::move(pixels));
  frame_.opaque = true;  // a camera's colours, none of them see-through
  Desktop::EventScope scope(window().desktop());
  if (auto h = FrameCaptured) h(bmp_);
}

// --- The display ---

void VideoDisplay::ShowFrame(std::span<const uint8_t> frame) {
  ++framesShown_;
  if (auto picture = DecodeBmp(frame)) {
    NoteFrame(window().desktop(), frame_, picture->width, picture->height);
    frame_ = std::move(*picture);
  } else {
    NoteChange();
    frame_ = Picture{};
  }
}

std::optional<Picture> VideoControlFrame(const Control& control) {
  const Picture* frame = nullptr;
  if (const auto* camera = dynamic_cast<const VideoCapture*>(&control))
    frame = &camera->Frame();
  else if (const auto* display = dynamic_cast<const VideoDisplay*>(&control))
    frame = &display->Frame();
  if (!frame || !frame->HasPixels()) return std::nullopt;
  return *frame;
}

// --- The link ---

VideoLink::VideoLink(Container& parent, std::u16string name, Geometry g)
    : HostControl(ControlKind::VideoLink, parent, std::move(name), g) {}

void VideoLink::SetServerAddress(std::u16string v) {
  Note("ServerAddress " + TextToUtf8(v));
  serverAddress_ = std::move(v);
}

void VideoLink::SetServerPort(int32_t v) {
  Note("ServerPort " + std::to_string(v));
  serverPort_ = v;
}

void VideoLink::SetChannelCount(int16_t n) {
  Note("ChannelCount " + std::to_string(n));
  if (n < 0) n = 0;
  if (n > kMaxChannels) n = kMaxChannels;
  channels_.resize(static_cast<size_t>(n));
}

void VideoLink::Login(const std::u16string& user) {
  Note("Login " + TextToUtf8(user));
  loggedIn_ = true;
  // No video server answers: the login reports "not logged in".
  PostEvent(*this, [this] {
    if (auto h = ServerStatus) h(kStatusNoServer);
  });
}

void VideoLink::Logout() {
  Note("Logout");
  loggedIn_ = false;
}

std::u16string VideoLink::UserID(int16_t channel) const {
  return Valid(channel) ? channels_[static_cast<size_t>(channel - 1)].user : std::u16string();
}

int16_t VideoLink::ChannelState(int16_t channel) const {
  return Valid(channel) ? channels_[static_cast<size_t>(channel - 1)].state : int16_t{0};
}

void VideoLink::ConnectChannel(int16_t channel, const std::u16string& user) {
  Note("ConnectChannel " + std::to_string(channel) + " " + TextToUtf8(user));
  if (!Valid(channel)) return;
  channels_[static_cast<size_t>(channel - 1)] = Channel{user, 1};
}

void VideoLink::CloseChannel(int16_t channel) {
  Note("CloseChannel " + std::to_string(channel));
  if (!Valid(channel)) return;
  channels_[static_cast<size_t>(channel - 1)] = Channel{};
}

void VideoLink::SendFormat(int16_t channel, const VideoFormat& f) {
  Note("SendFormat " + std::to_string(channel) + " " + std::to_string(f.width) + "x" + std::to_string(f.height) +
       "x" + std::to_string(f.bits));
}

void VideoLink::SendMode(int16_t channel, int16_t mode) {
  Note("SendMode " + std::to_string(channel) + " " + std::to_string(mode));
}

void VideoLink::SendData(int16_t channel, std::span<const uint8_t> frame) {
  Note("SendData " + std::to_string(channel) + " " + std::to_string(frame.size()));
}

void VideoLink::SetChannel(int16_t channel, std::u16string user, int16_t state) {
  if (!Valid(channel)) return;
  channels_[static_cast<size_t>(channel - 1)] = Channel{std::move(user), state};
}

void VideoLink::RaiseServerStatus(int16_t status) {
  PostEvent(*this, [this, status] {
    if (auto h = ServerStatus) h(status);
  });
}

void VideoLink::RaiseChannelStateChanged(int16_t channel, int16_t state) {
  PostEvent(*this, [this, channel, state] {
    if (auto h = ChannelStateChanged) h(channel, state);
  });
}

void VideoLink::RaiseDataReceived(int16_t channel, VideoBytes data) {
  PostEvent(*this, [this, channel, data = std::move(data)] {
    if (auto h = DataReceived) h(channel, data);
  });
}

}  // namespace qv
