// The own camera on the table through the real GStreamer pipeline, with its
// test source (`pattern`), on the real clock: frames reach the own pane and
// the own video window about ten times a second, a photo of the pane
// decodes, and the pane's close and show buttons stop and restart the
// capture without leaving threads or descriptors behind.
#include <dirent.h>

#include "video/video_fixture.h"

namespace qv::test {
namespace {

int Count(const char* folder) {
  int n = 0;
  if (DIR* d = ::opendir(folder)) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

ClientOptions RealPattern() {
  ClientOptions o = WithCamera("pattern");
  o.virtualClock = false;
  return o;
}

struct PatternCamera : ::testing::Test, VideoTable {
  PatternCamera() : VideoTable(RealPattern()) {}
};

TEST_F(PatternCamera, FramesReachThePaneAndTheOwnWindowAndAPhotoDecodes) {
  MainForm& t = T();
  OwnSeatDescribed(c);
  ASSERT_EQ(c.video.g_bCapturing, -1);
  EXPECT_TRUE(t.vcap1.Visible());
  EXPECT_EQ(TickerCount(kNoCameraLine), 0);
  ImCmd_Click(c, 1);  // the own video window
  frm_Video& local = c.forms.frm_Local();
  ASSERT_TRUE(local.Visible());
  c.loop.RunFor(300);

  const uint32_t first = t.vcap1.FramesCaptured(), shownFirst = local.vshow1.FramesShown();
  const int64_t start = c.loop.NowMicros();
  int valid = 0, checked = 0;
  VideoBytes last;
  while (c.loop.NowMicros() - start < 3'000'000) {
    c.loop.PumpOnce(start + 3'000'000);
    if (c.video.g_aLocalFrame != last) {
      last = c.video.g_aLocalFrame;
      ++checked;
      auto p = DecodeBmp(last);
      valid += p && p->width == 160 && p->height == 120;
    }
  }
  const double seconds = (c.loop.NowMicros() - start) / 1e6;
  const double rate = (t.vcap1.FramesCaptured() - first) / seconds;
  EXPECT_GT(rate, 7.0);
  EXPECT_LT(rate, 13.0);
  EXPECT_GT(checked, 15);
  EXPECT_EQ(valid, checked) << "every kept frame is a 160 x 120 BMP";
  EXPECT_GE(local.vshow1.FramesShown() - shownFirst, t.vcap1.FramesCaptured() - first)
      << "the own window draws every frame";
  EXPECT_EQ(t.vcap1.Frame(), *DecodeBmp(c.video.g_aLocalFrame)) << "the pane shows the kept frame";

  ImCmd_Click(c, 2);  // a photo of the pane
  std::vector<std::filesystem::path> photos;
  for (const auto& e : std::filesystem::directory_iterator(app / "photo")) photos.push_back(e.path());
  ASSERT_EQ(photos.size(), 1u);
  std::ifstream in(photos[0], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto photo = DecodeBmp(bytes);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 160);
  EXPECT_EQ(photo->height, 120);
}

TEST_F(PatternCamera, ClosingAndReopeningThePaneTenTimesLeavesNoThreadOrDescriptor) {
  MainForm& t = T();
  OwnSeatDescribed(c);
  ASSERT_EQ(c.video.g_bCapturing, -1);
  c.loop.RunFor(200);
  // One close and reopen first: GLib keeps a helper thread of its own from
  // the first stream on.
  ImCmd_Click(c, 3);
  ImgShow_Click(c, 0);
  ImCmd_Click(c, 3);
  const int threads = Count("/proc/self/task"), fds = Count("/proc/self/fd");
  for (int i = 0; i < 10; ++i) {
    ImgShow_Click(c, 0);
    ASSERT_TRUE(t.vcap1.Capturing()) << i;
    const uint32_t before = t.vcap1.FramesCaptured();
    ASSERT_TRUE(c.loop.RunUntil([&] { return t.vcap1.FramesCaptured() > before; }, c.loop.NowMicros() + 5'000'000))
        << i;
    ImCmd_Click(c, 3);
    EXPECT_FALSE(t.vcap1.Capturing()) << i;
    EXPECT_EQ(Count("/proc/self/task"), threads) << i;
    EXPECT_EQ(Count("/proc/self/fd"), fds) << i;
  }
}

}  // namespace
}  // namespace qv::test
