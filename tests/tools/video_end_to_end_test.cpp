// The own camera end to end: the client started from a lobby line in this
// process, the stand-in server on the same loop seating three players
// (tools/table-server/scripts/seated.txt). The player's own description
// opens the test-pattern camera over the avatar; a photo taken with the
// pane's button is a readable BMP in the program's photo folder; unloading
// the table stops and closes the camera and logs out of the link, which saw
// nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/media/bmp.h"
#include "support/served_client.h"
#include "support/table_scripts.h"
#include "support/ui_driver.h"

namespace qv::tools {
namespace {

TEST(VideoEndToEndTest, TheSeatedPlayerSeesThePatternTakesAPhotoAndTheUnloadStopsTheCamera) {
  test::ServedClient run({.realClock = true, .script = ParseScript(ReadTableScript("seated.txt"))});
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
  const uint32_t shown = t.vcap1.FramesCaptured() - 1;
  EXPECT_EQ(t.vcap1.Frame(), *DecodeBmp(PatternFrame(shown))) << "the control shows the latest frame";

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
  EXPECT_EQ(t.P2PSocket1.Journal(), std::vector<std::string>{"Logout"});
}

}  // namespace
}  // namespace qv::tools
