// The own camera end to end: the client started from a lobby line in this
// process, the stand-in server on the same loop seating three players
// (tools/table-server/scripts/seated.txt). The player's own description
// opens the camera over the avatar, GStreamer's test source through the real
// pipeline (`pattern`); a photo taken with the pane's button is a readable
// BMP in the program's photo folder; unloading the table stops and closes
// the camera, leaves none of its threads behind, and logs out of the link,
// which saw nothing else.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/media/bmp.h"
#include "platform/media/camera_pipeline.h"
#include "support/served_client.h"
#include "support/table_scripts.h"
#include "support/ui_driver.h"

namespace qv::tools {
namespace {

int Threads() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

TEST(VideoEndToEndTest, TheSeatedPlayerSeesThePatternTakesAPhotoAndTheUnloadStopsTheCamera) {
  // GLib keeps a helper thread of its own from the process's first stream on:
  // one short run first, then the count the unload must come back to.
  {
    EventLoop warm{Clock::Real()};
    CameraPipeline p(warm, nullptr);
    ASSERT_EQ(p.Start(CameraPipeline::Source::Pattern, "", 160, 120, 10), CameraPipeline::Result::Started);
  }
  const int threadsBefore = Threads();
  test::ServedClient run({.realClock = true, .script = ParseScript(ReadTableScript("seated.txt")), .camera = "pattern"});
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  test::UiDriver ui{c.desktop};

  // The own description opens the camera; a few frames come in.
  ASSERT_TRUE(c.loop.RunUntil([&] { return t.vcap1.FramesCaptured() >= 3 || run.server->Failed(); },
                              c.loop.NowMicros() + 60'000'000))
      << run.log.str();
  ASSERT_FALSE(run.server->Failed()) << run.log.str();
  EXPECT_EQ(c.video.g_bCapturing, -1);
  EXPECT_TRUE(t.vcap1.Visible());
  EXPECT_TRUE(t.PicLocal(0).Visible());
  ASSERT_TRUE(t.vcap1.Frame().HasPixels());
  EXPECT_EQ(t.vcap1.Frame().width, 160);
  EXPECT_EQ(t.vcap1.Frame(), *DecodeBmp(c.video.g_aLocalFrame)) << "the control shows the latest frame";
  EXPECT_GT(Threads(), threadsBefore) << "the pipeline streams on threads of its own";

  // A photo through the pane's button.
  ASSERT_TRUE(ui.Click(t.ImCmd(2)));
  std::vector<std::filesystem::path> photos;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(run.tmp / "app") / "photo")) photos.push_back(e.path());
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_EQ(photos[0].extension(), ".bmp");
  std::ifstream in(photos[0], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto picture = DecodeBmp(bytes);
  ASSERT_TRUE(picture) << "a readable BMP";
  EXPECT_EQ(picture->width, 160);
  EXPECT_EQ(picture->height, 120);
  std::vector<std::u16string> ticker = t.Sysmsg(0).Items();
  for (const auto& line : t.Sysmsg(1).Items()) ticker.push_back(line);
  EXPECT_NE(std::find(ticker.begin(), ticker.end(), u"照相成功,照片保存在本机相册中。"), ticker.end());

  // The unload: the link logs out, the camera stops and closes.
  EXPECT_TRUE(t.P2PSocket1.Journal().empty()) << "no video server is reached";
  EXPECT_THROW(t.Unload(), ProcessEnded);
  EXPECT_FALSE(t.vcap1.Capturing());
  EXPECT_FALSE(t.vcap1.DeviceOpen());
  EXPECT_EQ(Threads(), threadsBefore) << "the unload leaves no thread behind";
  EXPECT_EQ(t.P2PSocket1.Journal(), std::vector<std::string>{"Logout"});
}

}  // namespace
}  // namespace qv::tools
