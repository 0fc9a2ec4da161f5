// The camera through the real GStreamer pipeline, on the real clock: the
// test pattern (`pattern`) through the same source-convert-scale-sink chain
// as a webcam, devices that are missing or no camera, a slow consumer, and
// what a stopped capture leaves behind (threads, descriptors).
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop/event_loop.h"
#include "platform/media/bmp.h"
#include "platform/media/camera_pipeline.h"
#include "platform/media/video_component.h"
#include "platform/ui/ui_window.h"

namespace qv::test {
namespace {

// Entries of a /proc/self folder: the process's threads or open descriptors.
int Count(const char* folder) {
  int n = 0;
  if (DIR* d = ::opendir(folder)) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}
int Threads() { return Count("/proc/self/task"); }
int Descriptors() { return Count("/proc/self/fd"); }

struct CameraForm : Window {
  explicit CameraForm(Desktop& d) : Window(d, u"CameraForm") {}
  VideoCapture vcap{*this, u"vcap"};
};

struct Camera : ::testing::Test {
  EventLoop loop{Clock::Real()};
  Desktop desktop{loop};
  CameraForm& form = static_cast<CameraForm&>(desktop.Load(std::make_unique<CameraForm>(desktop)));
  std::vector<std::pair<int64_t, VideoBytes>> frames;  // when, what

  void Record() {
    form.vcap.FrameCaptured = [this](const VideoBytes& f) { frames.emplace_back(loop.NowMicros(), f); };
  }
  // GLib makes a shared helper thread of its own at the first stream of the
  // process, which stays for good: counts are taken after one run.
  static void WarmUp() {
    EventLoop l{Clock::Real()};
    CameraPipeline p(l, nullptr);
    ASSERT_EQ(p.Start(CameraPipeline::Source::Pattern, "", 160, 120, 10), CameraPipeline::Result::Started);
    l.RunFor(200);
    p.Stop();
  }
};

TEST_F(Camera, ThePatternReachesTheConsumerAsWholeBmpFramesTenTimesASecond) {
  Record();
  form.vcap.SetCamera(VideoCameraNamed("pattern"));
  ASSERT_EQ(form.vcap.StartCapture(), 0);
  EXPECT_TRUE(form.vcap.Capturing());
  loop.RunFor(200);
  frames.clear();
  const int64_t start = loop.NowMicros();
  loop.RunFor(3000);
  const double seconds = (loop.NowMicros() - start) / 1e6;
  form.vcap.StopCapture();
  EXPECT_FALSE(form.vcap.Capturing());
  const double rate = frames.size() / seconds;
  EXPECT_GT(rate, 7.0) << frames.size() << " frames in " << seconds << " s";
  EXPECT_LT(rate, 13.0) << frames.size() << " frames in " << seconds << " s";
  ASSERT_GE(frames.size(), 2u);
  for (size_t i = 0; i < frames.size(); ++i) {
    const VideoBytes& f = frames[i].second;
    ASSERT_EQ(f.size(), 57654u) << i;
    ASSERT_EQ(f[28], 24) << i;
    auto picture = DecodeBmp(f);
    ASSERT_TRUE(picture) << i;
    EXPECT_EQ(picture->width, 160) << i;
    EXPECT_EQ(picture->height, 120) << i;
  }
  EXPECT_NE(frames[0].second, frames[1].second) << "the test pattern moves";
  EXPECT_EQ(form.vcap.Frame(), *DecodeBmp(frames.back().second)) << "the control shows the latest frame";
  // The top-left of GStreamer's bars is not black: colours came through.
  EXPECT_NE(DecodeBmp(frames[0].second)->pixels->front(), 0u);

  const size_t stopped = frames.size();
  loop.RunFor(300);
  EXPECT_EQ(frames.size(), stopped) << "nothing arrives after the stop";
}

// The pattern's bars, left to right (wrapping round as they move): white,
// yellow, cyan, green, magenta, red, blue. Each pixel of a frame's top row
// is named by which of red, green and blue are strong in it; runs of a few
// pixels (a scaled edge between two bars) are left out. Red and blue taken
// the wrong way round would show cyan after white, and blue after magenta.
TEST(CameraColours, ThePatternsBarsComeThroughInTheirOrderAndColours) {
  EventLoop loop{Clock::Real()};
  std::vector<Colour> top;
  CameraPipeline p(loop, [&](int32_t w, int32_t, std::vector<Colour> pixels, std::vector<uint8_t>&) {
    top.assign(pixels.begin(), pixels.begin() + w);
  });
  ASSERT_EQ(p.Start(CameraPipeline::Source::Pattern, "", 160, 120, 10), CameraPipeline::Result::Started);
  ASSERT_TRUE(loop.RunUntil([&] { return !top.empty(); }, loop.NowMicros() + 5'000'000));
  p.Stop();
  auto name = [](Colour c) {
    const bool r = (c & 0xFF) > 128, g = (c >> 8 & 0xFF) > 128, b = (c >> 16 & 0xFF) > 128;
    static const char kNames[] = "KBGCRMYW";  // index: red 4, green 2, blue 1
    return kNames[r * 4 + g * 2 + b];
  };
  std::string runs;
  for (size_t x = 0; x < top.size();) {
    size_t end = x;
    while (end < top.size() && name(top[end]) == name(top[x])) ++end;
    if (end - x >= 4 && (runs.empty() || runs.back() != name(top[x]))) runs += name(top[x]);
    x = end;
  }
  if (runs.size() > 1 && runs.front() == runs.back()) runs.pop_back();  // one bar cut by the edge
  const std::string bars = "WYCGMRB";
  EXPECT_NE((bars + bars).find(runs), std::string::npos) << "bars seen: " << runs;
  EXPECT_EQ(runs.size(), bars.size()) << "bars seen: " << runs;
}

// Each picture comes with its BMP file, written on the camera's thread. The
// handler hands back storage it kept before, filled with bytes of no file
// and of other sizes; later files written into it are still the files of
// their own pixels. The first storage handed back holds a mebibyte, more
// than the pipeline ever asks for a file: a file that arrives in it was
// written into storage handed back.
TEST(CameraFiles, EachFileIsTheBmpOfItsPixelsWrittenIntoStorageGivenBack) {
  EventLoop loop{Clock::Real()};
  constexpr size_t kMarked = size_t{1} << 20;
  int frames = 0, mismatches = 0, reused = 0;
  std::vector<uint8_t> kept;  // the handler's own storage, of a size of no file
  kept.reserve(kMarked);
  kept.assign(100, 0xAB);
  CameraPipeline p(loop, [&](int32_t w, int32_t h, std::vector<Colour> pixels, std::vector<uint8_t>& file) {
    ++frames;
    if (file != EncodeBmp24(w, h, pixels)) ++mismatches;
    if (file.capacity() >= kMarked) ++reused;
    file.swap(kept);  // keeps this file, gives back the one kept before
    std::fill(file.begin(), file.end(), uint8_t{0xCD});
    kept.resize(kept.size() - 7);  // the next one given back is of another size
  });
  ASSERT_EQ(p.Start(CameraPipeline::Source::Pattern, "", 160, 120, 30), CameraPipeline::Result::Started);
  ASSERT_TRUE(loop.RunUntil([&] { return frames >= 6; }, loop.NowMicros() + 10'000'000));
  p.Stop();
  EXPECT_EQ(mismatches, 0) << "of " << frames << " frames";
  EXPECT_GT(reused, 0) << "no file was written into storage given back";
}

TEST_F(Camera, AMissingDeviceAndADeviceThatIsNoCameraDoNotStart) {
  WarmUp();
  // The device source's first use loads what it keeps for the process.
  form.vcap.SetCamera(VideoCameraNamed("/dev/video-not-here"));
  form.vcap.StartCapture();
  const int threads = Threads(), fds = Descriptors();
  struct Case {
    const char* label;
    std::string name;
  } cases[] = {
      {"a path with no device", "/dev/video-not-here"},
      {"a device that is no camera", "/dev/null"},
  };
  Record();
  for (const Case& k : cases) {
    form.vcap.SetCamera(VideoCameraNamed(k.name));
    EXPECT_EQ(form.vcap.Camera().camera, VideoCamera::Device) << k.label;
    EXPECT_NE(form.vcap.StartCapture(), 0) << k.label;
    EXPECT_FALSE(form.vcap.Capturing()) << k.label;
    loop.RunFor(100);
    EXPECT_TRUE(frames.empty()) << k.label;
    EXPECT_EQ(Threads(), threads) << k.label << ": no thread left";
    EXPECT_EQ(Descriptors(), fds) << k.label << ": no descriptor left";
  }
}

TEST_F(Camera, StoppingAndRestartingTenTimesLeavesNoThreadOrDescriptor) {
  WarmUp();
  Record();
  form.vcap.SetCamera(VideoCameraNamed("pattern"));
  const int threads = Threads(), fds = Descriptors();
  for (int i = 0; i < 10; ++i) {
    const size_t before = frames.size();
    ASSERT_EQ(form.vcap.StartCapture(), 0) << i;
    EXPECT_GT(Threads(), threads) << i << ": the pipeline streams on threads of its own";
    ASSERT_TRUE(loop.RunUntil([&] { return frames.size() > before; }, loop.NowMicros() + 5'000'000)) << i;
    form.vcap.StopCapture();
    EXPECT_EQ(Threads(), threads) << i << ": the stop joins every thread";
    EXPECT_EQ(Descriptors(), fds) << i << ": the stop closes every descriptor";
  }
}

TEST_F(Camera, ASlowConsumerLosesFramesInsteadOfQueueingThem) {
  Record();
  int handled = 0;
  form.vcap.FrameCaptured = [&](const VideoBytes&) {
    ++handled;
    std::this_thread::sleep_for(std::chrono::milliseconds(350));  // a consumer far slower than the camera
  };
  form.vcap.SetCamera(VideoCameraNamed("pattern"));
  ASSERT_EQ(form.vcap.StartCapture(), 0);
  const int64_t start = loop.NowMicros();
  loop.RunFor(2500);
  const double seconds = (loop.NowMicros() - start) / 1e6;
  EXPECT_GE(handled, 3);
  EXPECT_LE(handled, static_cast<int>(seconds / 0.35) + 2) << "frames were queued";
  // Once the consumer is quick again, the next frame is a fresh one, not a
  // backlog: ten a second, no burst.
  handled = 0;
  form.vcap.FrameCaptured = [&](const VideoBytes&) { ++handled; };
  loop.RunFor(1000);
  EXPECT_LE(handled, 13) << "a backlog was delivered";
  form.vcap.StopCapture();
}

}  // namespace
}  // namespace qv::test
