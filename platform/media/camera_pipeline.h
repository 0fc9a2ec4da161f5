// A camera's capture through GStreamer, handed to the loop's thread.
//
// The pipeline runs from the camera source through a colour conversion to
// 32-bit RGBx and a scaler to the asked size and rate into an application
// sink:
//   v4l2src (or videotestsrc for the pattern) -> videoconvert -> videoscale
//   -> videorate -> RGBx, width x height, fps -> appsink.
// The sink's streaming thread turns the newest picture into pixels (one pass
// over the rows it has just written, while they are in its cache) and into
// its 24-bit BMP file (from those pixels, still in its cache), puts both in
// a mailbox of one frame and wakes the loop through an eventfd that the
// loop's poll() watches; the loop's thread takes them and calls `onFrame`
// with them. The file storage the handler leaves behind goes back to the
// sink's thread, which writes a later file into it. A picture that arrives
// while the previous one still waits replaces it: a slow consumer loses
// frames and never queues them.
//
// The pipeline's streaming threads are threads of its own (not GLib's
// shared pool): Stop() sets the pipeline to its null state, which joins
// every one of them, and closes the eventfd, so nothing of a stopped capture
// is left running or open. An error reported by the source while it runs
// stops the capture from the loop's thread. No GStreamer or GLib type
// appears here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_picture.h"

namespace qv {

class EventLoop;

class CameraPipeline {
 public:
  enum class Source {
    Webcam,   // the first video device (v4l2src's default)
    Device,   // a named video device (/dev/videoN)
    Pattern,  // GStreamer's test source, live, at the asked rate
  };
  enum class Result { Started, NoDevice, Busy };

  // `onFrame` runs on the loop's thread with one picture's pixels (row-major,
  // top row first, 0x00BBGGRR) and its BMP file. The handler may swap the
  // file for storage of its own (a file it kept before), which a later
  // picture's file is written into.
  using FrameHandler =
      std::function<void(int32_t width, int32_t height, std::vector<Colour> pixels, std::vector<uint8_t>& file)>;
  CameraPipeline(EventLoop& loop, FrameHandler onFrame);
  ~CameraPipeline();
  CameraPipeline(const CameraPipeline&) = delete;
  CameraPipeline& operator=(const CameraPipeline&) = delete;

  // Starts the capture and waits (at most a few seconds) until the source
  // runs. NoDevice when the device is missing, is no camera or fails to
  // start; Busy when the source reports the device in use. Nothing stays
  // running or open after a failure. Started at once while already running.
  Result Start(Source source, const std::string& device, int32_t width, int32_t height, int32_t fps);
  // Stops the pipeline and joins its threads; a waiting frame is dropped.
  void Stop();
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv
