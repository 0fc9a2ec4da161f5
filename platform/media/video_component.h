// The video component: our own camera, display and video-server link
// controls, with the members and events the table uses.
//
// `VideoCapture` (the table's `vcap1`) captures through GStreamer
// (platform/media/camera_pipeline.h): the machine's first webcam, a named
// video device, or GStreamer's moving test pattern through the very same
// pipeline. Each captured picture, 160 × 120 pixels ten times a second,
// reaches FrameCaptured on the loop's thread as a whole 24-bit bottom-up BMP
// file; a consumer slower than that loses frames rather than queueing them.
// A missing device, a device that is no camera or one in use elsewhere makes
// StartCapture fail; `none` and `busy` stand for the two without a device.
// The model camera computes its colour-bar frames on the loop's timer
// instead, so that tests on the virtual clock see them at exact times.
//
// `VideoDisplay` (`vshow1`) decodes each frame it is handed (platform/media/bmp.h)
// and keeps it as pixels; bytes that do not decode blank it.
//
// `VideoLink` (`P2PSocket1`) has no transport: no video server is reached.
// A login is answered, through the loop, with a status other than 2 (not
// logged in); channels keep the user names and states they are given. Tests
// set a channel's user and state, raise the link's three events through the
// loop and read the journal of every call made on it. Calls on a channel
// outside 1..ChannelCount change nothing.
//
// The camera and the display keep their current frame as a picture with
// pixels (`Frame`), which a display backend draws in their place. Events run
// as events of the control's window, one at a time on the loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/timer.h"
#include "platform/ui/ui_controls.h"

namespace qv {

class CameraPipeline;

using VideoBytes = std::vector<uint8_t>;

// The picture format of the camera: opaque to the table, which hands it on
// unchanged.
struct VideoFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  friend bool operator==(const VideoFormat&, const VideoFormat&) = default;
};

// Which camera the capture control captures from.
enum class VideoCamera {
  Webcam,   // the machine's first video device, through GStreamer
  Device,   // a named video device (/dev/videoN), through GStreamer
  Pattern,  // GStreamer's test source through the same pipeline
  Model,    // colour bars made on the loop's timer (tests on the virtual clock)
  None,     // no camera on the machine
  Busy,     // a camera in use elsewhere
};
struct CameraChoice {
  VideoCamera camera = VideoCamera::Webcam;
  std::string device;  // the device's path, for VideoCamera::Device
  friend bool operator==(const CameraChoice&, const CameraChoice&) = default;
};
// "" the first webcam; "pattern", "model", "none", "busy"; anything else the
// video device of that path (/dev/video1).
CameraChoice VideoCameraNamed(std::string_view name);

constexpr int32_t kPatternWidth = 160;
constexpr int32_t kPatternHeight = 120;
constexpr int32_t kCaptureIntervalMs = 100;
constexpr int32_t kCaptureFramesPerSecond = 1000 / kCaptureIntervalMs;
// The frame the model camera captures as its `n`-th: a whole BMP file.
VideoBytes PatternFrame(uint32_t n);

// Results of StartCapture.
enum : int16_t { kCaptureStarted = 0, kCaptureNoDevice = 1, kCaptureBusy = 2 };

// A posted event of a control that may be gone by the time it runs.
class VideoEventSource {
 protected:
  // Runs `fn` later from the loop, as an event of `control`'s window, unless
  // the control has gone meanwhile.
  void PostEvent(Control& control, std::function<void()> fn);

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class VideoCapture : public HostControl, private VideoEventSource {
 public:
  VideoCapture(Container& parent, std::u16string name, Geometry g = {});
  ~VideoCapture() override;

  void SetCamera(CameraChoice camera) { camera_ = std::move(camera); }
  const CameraChoice& Camera() const { return camera_; }

  void OpenDevice();
  // Stops a running capture first.
  void CloseDevice();
  bool DeviceOpen() const { return deviceOpen_; }
  // How many times the device was opened.
  int DeviceOpens() const { return deviceOpens_; }

  // 0 when capture runs (also when it ran already); non-zero for no camera
  // or a camera in use elsewhere (nothing then runs). A real camera's start
  // waits until its source runs.
  int16_t StartCapture();
  // Stops the capture; a real camera's pipeline stops and its threads are
  // joined before this returns.
  void StopCapture();
  bool Capturing() const;

  VideoFormat GetVideoFormat() const { return {kPatternWidth, kPatternHeight, 24}; }
  int16_t CaptureMode() const { return captureMode_; }
  void SetCaptureMode(int16_t v) { captureMode_ = v; }
  bool Setting1() const { return settings_[1]; }
  void SetSetting1(bool v) { settings_[1] = v; }
  bool Setting2() const { return settings_[2]; }
  void SetSetting2(bool v) { settings_[2] = v; }
  bool Setting4() const { return settings_[4]; }
  void SetSetting4(bool v) { settings_[4] = v; }

  // The current frame as pixels (nothing before the first frame).
  const Picture& Frame() const { return frame_; }
  uint32_t FramesCaptured() const { return framesCaptured_; }

  // The FrameCaptured event: one whole frame. A handler that keeps the frame
  // may take its bytes by swapping them with a buffer of its own; the next
  // frame is written into whatever buffer the event is left with.
  std::function<void(VideoBytes&)> FrameCaptured;

 private:
  void Capture();
  void TakeFrame(int32_t width, int32_t height, std::vector<Colour> pixels, VideoBytes* file = nullptr);
  CameraChoice camera_;
  bool deviceOpen_ = false;
  int deviceOpens_ = 0;
  int16_t captureMode_ = 0;
  bool settings_[5] = {};
  Timer timer_;
  std::unique_ptr<CameraPipeline> pipeline_;
  uint32_t framesCaptured_ = 0;
  Picture frame_;
  VideoBytes bmp_;  // the BMP file of the frame the event hands out
};

class VideoDisplay : public HostControl {
 public:
  VideoDisplay(Container& parent, std::u16string name, Geometry g = {})
      : HostControl(ControlKind::VideoDisplay, parent, std::move(name), g) {}

  void SetFormat(const VideoFormat& format) { format_ = format; }
  const VideoFormat& Format() const { return format_; }
  // Decodes the frame and keeps it; a frame that does not decode blanks the
  // display.
  void ShowFrame(std::span<const uint8_t> frame);
  void Clear() { frame_ = Picture{}, NoteChange(); }
  bool Setting0() const { return setting0_; }
  void SetSetting0(bool v) { setting0_ = v; }
  bool Setting1() const { return setting1_; }
  void SetSetting1(bool v) { setting1_ = v; }

  // The frame shown, as pixels; nothing when blank.
  const Picture& Frame() const { return frame_; }
  // How many ShowFrame calls the display took.
  uint32_t FramesShown() const { return framesShown_; }

 private:
  VideoFormat format_;
  bool setting0_ = false;
  bool setting1_ = false;
  Picture frame_;
  uint32_t framesShown_ = 0;
};

class VideoLink : public HostControl, private VideoEventSource {
 public:
  VideoLink(Container& parent, std::u16string name, Geometry g = {});

  static constexpr int16_t kStatusLoggedIn = 2;
  static constexpr int16_t kStatusNoServer = 0;

  std::u16string ServerAddress() const { return serverAddress_; }
  void SetServerAddress(std::u16string v);
  int32_t ServerPort() const { return serverPort_; }
  void SetServerPort(int32_t v);
  int16_t ChannelCount() const { return static_cast<int16_t>(channels_.size()); }
  // 0 to 8 channels; channels past the new count are dropped, new ones free.
  void SetChannelCount(int16_t n);

  // Posts ServerStatus: with no transport, never 2.
  void Login(const std::u16string& user);
  // Leaves the server; without a login it changes nothing (the journal
  // still notes the call).
  void Logout();
  bool LoggedIn() const { return loggedIn_; }

  // "" and 0 for a channel outside 1..ChannelCount.
  std::u16string UserID(int16_t channel) const;
  int16_t ChannelState(int16_t channel) const;
  // Links the channel to the user and asks for the user's video: the
  // request stays pending (state 1), as no transport carries it.
  void ConnectChannel(int16_t channel, const std::u16string& user);
  // Frees the channel.
  void CloseChannel(int16_t channel);
  void SendFormat(int16_t channel, const VideoFormat& format);
  void SendMode(int16_t channel, int16_t mode);
  void SendData(int16_t channel, std::span<const uint8_t> frame);

  // Events.
  std::function<void(int16_t status)> ServerStatus;
  std::function<void(int16_t channel, int16_t state)> ChannelStateChanged;
  std::function<void(int16_t channel, const VideoBytes& data)> DataReceived;

  // --- For tests: the other end of the link ---
  // Sets a channel's user and state (outside 1..ChannelCount: nothing).
  void SetChannel(int16_t channel, std::u16string user, int16_t state);
  // Raise the events through the loop, as a video server would.
  void RaiseServerStatus(int16_t status);
  void RaiseChannelStateChanged(int16_t channel, int16_t state);
  void RaiseDataReceived(int16_t channel, VideoBytes data);
  // Every call made on the link, in order ("Login alice", "SendData 1 57654").
  const std::vector<std::string>& Journal() const { return journal_; }
  void ClearJournal() { journal_.clear(); }

 private:
  struct Channel {
    std::u16string user;
    int16_t state = 0;
  };
  bool Valid(int16_t channel) const { return channel >= 1 && channel <= ChannelCount(); }
  void Note(std::string line) { journal_.push_back(std::move(line)); }

  std::u16string serverAddress_;
  int32_t serverPort_ = 0;
  bool loggedIn_ = false;
  std::vector<Channel> channels_ = std::vector<Channel>(2);
  std::vector<std::string> journal_;
};

// The frame a camera or display control shows now, as pixels, for a display
// backend; nothing for a blank one or another kind of control.
std::optional<Picture> VideoControlFrame(const Control& control);

}  // namespace qv
