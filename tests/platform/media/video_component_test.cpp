#include "platform/media/video_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/media/bmp.h"
#include "platform/loop/event_loop.h"
#include "platform/ui/ui_window.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

struct VideoForm : Window {
  explicit VideoForm(Desktop& d) : Window(d, u"VideoForm") {}
  VideoCapture vcap{*this, u"vcap"};
  VideoDisplay vshow{*this, u"vshow"};
  VideoLink link{*this, u"link"};
};

struct VideoComponent : ::testing::Test {
  EventLoop loop{Clock::Virtual()};
  Desktop desktop{loop};
  VideoForm& form = static_cast<VideoForm&>(desktop.Load(std::make_unique<VideoForm>(desktop)));
  void SetUp() override { form.vcap.SetCamera({VideoCamera::Model, {}}); }
  std::vector<std::pair<int64_t, VideoBytes>> frames;  // when, what

  void Record() {
    form.vcap.FrameCaptured = [this](const VideoBytes& f) { frames.emplace_back(loop.NowMicros(), f); };
  }
};

TEST_F(VideoComponent, TheModelCameraRaisesAValidBmpTenTimesASecond) {
  Record();
  EXPECT_EQ(form.vcap.StartCapture(), 0);
  EXPECT_TRUE(form.vcap.Frame().IsNothing()) << "no frame before the first capture";
  loop.RunFor(1000);
  ASSERT_EQ(frames.size(), 10u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].first, static_cast<int64_t>(i + 1) * 100000) << i;
    const VideoBytes& f = frames[i].second;
    ASSERT_EQ(f.size(), 57654u) << i;
    EXPECT_EQ(f, PatternFrame(static_cast<uint32_t>(i))) << i;
    auto picture = DecodeBmp(f);
    ASSERT_TRUE(picture) << i;
    EXPECT_EQ(picture->width, 160);
    EXPECT_EQ(picture->height, 120);
    // Bottom-up, 24 bits.
    EXPECT_EQ(f[28], 24);
    EXPECT_GT(static_cast<int32_t>(f[22] | f[23] << 8), 0);
  }
  EXPECT_NE(frames[0].second, frames[1].second) << "the bars move with the frame number";
  // The control shows its latest frame as pixels.
  EXPECT_EQ(form.vcap.Frame(), *DecodeBmp(frames.back().second));
  EXPECT_EQ(form.vcap.GetVideoFormat(), (VideoFormat{160, 120, 24}));

  form.vcap.StopCapture();
  loop.RunFor(1000);
  EXPECT_EQ(frames.size(), 10u) << "a stopped camera captures nothing";
}

TEST_F(VideoComponent, NoCameraAndABusyCameraFailAndASecondStartIsIdempotent) {
  Record();
  struct Case {
    const char* label;
    VideoCamera camera;
    bool starts;
  } cases[] = {
      {"the model", VideoCamera::Model, true},
      {"none", VideoCamera::None, false},
      {"busy", VideoCamera::Busy, false},
  };
  for (const Case& k : cases) {
    frames.clear();
    form.vcap.StopCapture();
    form.vcap.SetCamera({k.camera, {}});
    EXPECT_EQ(form.vcap.StartCapture() == 0, k.starts) << k.label;
    EXPECT_EQ(form.vcap.StartCapture() == 0, k.starts) << k.label << ": again";
    loop.RunFor(500);
    EXPECT_EQ(frames.size(), k.starts ? 5u : 0u) << k.label << ": a second start adds no second stream";
  }
  struct Name {
    const char* name;
    CameraChoice choice;
  } names[] = {
      {"", {VideoCamera::Webcam, ""}},
      {"pattern", {VideoCamera::Pattern, ""}},
      {"model", {VideoCamera::Model, ""}},
      {"none", {VideoCamera::None, ""}},
      {"busy", {VideoCamera::Busy, ""}},
      {"/dev/video2", {VideoCamera::Device, "/dev/video2"}},
  };
  for (const Name& n : names) EXPECT_EQ(VideoCameraNamed(n.name), n.choice) << "'" << n.name << "'";
}

TEST_F(VideoComponent, TheDisplayKeepsWhatDecodesAndBlanksOnTheRest) {
  VideoDisplay& d = form.vshow;
  d.ShowFrame(PatternFrame(3));
  EXPECT_EQ(d.Frame(), *DecodeBmp(PatternFrame(3)));
  d.ShowFrame(std::vector<uint8_t>{'B', 'M', 1, 2, 3});
  EXPECT_TRUE(d.Frame().IsNothing()) << "a frame that does not decode blanks the display";
  d.ShowFrame(PatternFrame(4));
  d.Clear();
  EXPECT_TRUE(d.Frame().IsNothing());
  d.SetFormat({160, 120, 24});
  d.SetSetting0(true);
  d.SetSetting1(true);
  EXPECT_EQ(d.Format(), (VideoFormat{160, 120, 24}));
  EXPECT_TRUE(d.Setting0() && d.Setting1());
  EXPECT_EQ(d.FramesShown(), 3u);
}

TEST_F(VideoComponent, TheLinkHasNoTransport) {
  VideoLink& link = form.link;
  std::vector<int16_t> statuses;
  link.ServerStatus = [&](int16_t s) { statuses.push_back(s); };
  EXPECT_EQ(link.ChannelCount(), 2);
  for (int16_t ch : {1, 2}) {
    EXPECT_EQ(link.UserID(ch), u"");
    EXPECT_EQ(link.ChannelState(ch), 0);
  }
  link.Logout();
  EXPECT_FALSE(link.LoggedIn()) << "a logout without a login does nothing";
  link.ClearJournal();

  link.Login(u"alice");
  EXPECT_TRUE(link.LoggedIn());
  EXPECT_TRUE(statuses.empty()) << "the answer comes through the loop";
  loop.DoEvents();
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_NE(statuses[0], VideoLink::kStatusLoggedIn);

  // Channels outside 1..ChannelCount do nothing and read as "" and 0.
  for (int16_t ch : {-1, 0, 3, 5}) {
    link.ConnectChannel(ch, u"bob");
    link.SetChannel(ch, u"bob", 15);
    link.CloseChannel(ch);
    EXPECT_EQ(link.UserID(ch), u"") << ch;
    EXPECT_EQ(link.ChannelState(ch), 0) << ch;
  }
  link.ConnectChannel(1, u"bob");
  EXPECT_EQ(link.UserID(1), u"bob");
  EXPECT_EQ(link.ChannelState(1), 1) << "asked for, never linked";
  link.CloseChannel(1);
  EXPECT_EQ(link.UserID(1), u"");
  link.Logout();
  EXPECT_THAT(link.Journal(), ElementsAre("Login alice", "ConnectChannel -1 bob", "CloseChannel -1",
                                          "ConnectChannel 0 bob", "CloseChannel 0", "ConnectChannel 3 bob",
                                          "CloseChannel 3", "ConnectChannel 5 bob", "CloseChannel 5",
                                          "ConnectChannel 1 bob", "CloseChannel 1", "Logout"));
}

TEST_F(VideoComponent, TestsRaiseTheLinksEventsThroughTheLoop) {
  VideoLink& link = form.link;
  std::vector<std::string> seen;
  link.ServerStatus = [&](int16_t s) { seen.push_back("status " + std::to_string(s)); };
  link.ChannelStateChanged = [&](int16_t ch, int16_t s) {
    seen.push_back("state " + std::to_string(ch) + " " + std::to_string(s));
  };
  link.DataReceived = [&](int16_t ch, const VideoBytes& d) {
    seen.push_back("data " + std::to_string(ch) + " " + std::to_string(d.size()));
  };
  link.SetChannel(2, u"carol", 12);
  EXPECT_EQ(link.UserID(2), u"carol");
  EXPECT_EQ(link.ChannelState(2), 12);
  link.RaiseServerStatus(2);
  link.RaiseChannelStateChanged(2, 15);
  link.RaiseDataReceived(2, {1, 2, 3});
  EXPECT_TRUE(seen.empty());
  loop.DoEvents();
  EXPECT_THAT(seen, ElementsAre("status 2", "state 2 15", "data 2 3"));
  link.SetChannelCount(3);
  EXPECT_EQ(link.ChannelCount(), 3);
  EXPECT_EQ(link.UserID(2), u"carol") << "channels that stay keep their link";
  link.SetChannelCount(100);
  EXPECT_EQ(link.ChannelCount(), 8);
  link.SetChannelCount(-4);
  EXPECT_EQ(link.ChannelCount(), 0);
}

TEST_F(VideoComponent, TheDisplayBackendGetsTheCurrentFrameAsPixels) {
  EXPECT_FALSE(VideoControlFrame(form.vcap)) << "no frame yet";
  EXPECT_FALSE(VideoControlFrame(form.vshow));
  form.vcap.StartCapture();
  loop.RunFor(100);
  form.vshow.ShowFrame(PatternFrame(9));
  auto camera = VideoControlFrame(form.vcap);
  auto display = VideoControlFrame(form.vshow);
  ASSERT_TRUE(camera && display);
  EXPECT_EQ(*camera, *DecodeBmp(PatternFrame(0)));
  EXPECT_EQ(*display, *DecodeBmp(PatternFrame(9)));
  EXPECT_EQ(camera->Pixel(0, 0), 0xFFFFFFu) << "the first bar is white";
  EXPECT_EQ(display->Pixel(0, 0), 0x00FFFFu) << "nine frames later the bars moved 36 pixels: yellow";
  EXPECT_EQ(display->Pixel(124, 119), 0xFFFFFFu);
  EXPECT_FALSE(VideoControlFrame(form.link));
}

TEST_F(VideoComponent, AnEventOfAControlThatHasGoneIsDropped) {
  auto d = std::make_unique<Desktop>(loop);
  auto w = std::make_unique<VideoForm>(*d);
  int statuses = 0;
  w->link.ServerStatus = [&](int16_t) { ++statuses; };
  w->link.Login(u"alice");
  w.reset();
  loop.DoEvents();
  EXPECT_EQ(statuses, 0);
}

}  // namespace
}  // namespace qv::test
