// The pane buttons: photos, the album, the enlarged windows, closing and
// reopening the own video, blocking a peer pane, hover pictures and the own
// pane's tooltip box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/gbk.h"
#include "video/video_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::u16string kSaved = u"照相成功,照片保存在本机相册中。";
const std::u16string kFailed = u"照相失败。";

std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ClientOptions At(int hour, int minute, int second) {
  ClientOptions o;
  o.secondsSinceMidnight = hour * 3600 + minute * 60 + second + 0.25;
  return o;
}

struct Photos : ::testing::Test, VideoTable {
  Photos() : VideoTable(At(7, 8, 9)) { c.loop.clock().SetLocalDate(2009, 3, 5); }
};

TEST_F(Photos, APhotoIsTheKeptFrameByteForByteNamedFromTheDateAndTime) {
  c.video.g_aLocalFrame = PatternFrame(4);
  ImCmd_Click(c, 2);
  const fs::path file = app / "photo" / "200935789.bmp";
  EXPECT_EQ(PhotoPath(c), file.string());
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(ReadFile(file), PatternFrame(4));
  EXPECT_TRUE(DecodeBmp(ReadFile(file))) << "a readable BMP";
  EXPECT_EQ(TickerCount(kSaved), 1);

  // A shorter photo in the same second replaces it whole.
  c.video.g_aRemoteFrame1 = {'B', 'M', 1, 2, 3};
  ImCmd_Click(c, 6);
  EXPECT_EQ(ReadFile(file), (std::vector<uint8_t>{'B', 'M', 1, 2, 3}));
  c.video.g_aRemoteFrame2 = {9};
  ImCmd_Click(c, 10);
  EXPECT_EQ(ReadFile(file), (std::vector<uint8_t>{9}));
  EXPECT_EQ(TickerCount(kSaved), 2) << "the ticker holds two lines";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(app / "photo")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"200935789.bmp"})) << "no temporary file is left";
}

TEST(PhotoNames, DigitsRunTogetherAlike) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* name;
  } cases[] = {
      {2009, 3, 5, 7, 8, 9, "200935789.bmp"},
      {2011, 1, 11, 1, 5, 0, "2011111150.bmp"},
      {2011, 11, 1, 1, 5, 0, "2011111150.bmp"},
      {2026, 12, 31, 23, 59, 59, "20261231235959.bmp"},
  };
  for (const Case& k : cases) {
    VideoTable v(At(k.h, k.mi, k.s));
    v.c.loop.clock().SetLocalDate(k.y, k.mo, k.d);
    EXPECT_EQ(fs::path(PhotoPath(v.c)).filename().string(), k.name);
  }
}

TEST_F(Photos, HostileFoldersGetTheFailureAndNothingIsWrittenOutside) {
  struct Case {
    const char* label;
    std::function<void(const fs::path& app, const fs::path& outside)> prepare;
  } cases[] = {
      {"photo is a link to a folder outside",
       [](const fs::path& a, const fs::path& o) { fs::create_directory_symlink(o, a / "photo"); }},
      {"photo is a file", [](const fs::path& a, const fs::path&) { std::ofstream(a / "photo") << "x"; }},
      {"photo is a dangling link",
       [](const fs::path& a, const fs::path& o) { fs::create_symlink(o / "missing", a / "photo"); }},
      {"the program's folder is gone", [](const fs::path& a, const fs::path&) { fs::remove_all(a); }},
      {"the photo's name is taken by a folder",
       [](const fs::path& a, const fs::path&) { fs::create_directories(a / "photo" / "200935789.bmp"); }},
  };
  for (const Case& k : cases) {
    VideoTable v(At(7, 8, 9));
    v.c.loop.clock().SetLocalDate(2009, 3, 5);
    const fs::path outside = v.app.string() + "-outside";
    fs::create_directories(outside);
    k.prepare(v.app, outside);
    v.c.video.g_aLocalFrame = PatternFrame(1);
    ImCmd_Click(v.c, 2);
    EXPECT_EQ(v.TickerCount(kFailed), 1) << k.label;
    EXPECT_EQ(v.TickerCount(kSaved), 0) << k.label;
    EXPECT_TRUE(fs::is_empty(outside)) << k.label;
    std::error_code ec;
    if (fs::is_directory(v.app / "photo", ec) && !fs::is_symlink(v.app / "photo")) {
      for (const auto& e : fs::directory_iterator(v.app / "photo")) {
        EXPECT_TRUE(fs::is_directory(e.path())) << k.label << ": " << e.path();
      }
    }
    fs::remove_all(outside);
  }
}

TEST_F(Photos, APhotoLinkInsideTheFolderIsReplacedNotFollowed) {
  const fs::path outside = app.string() + "-target";
  std::ofstream(outside) << "keep";
  fs::create_directories(app / "photo");
  fs::create_symlink(outside, app / "photo" / "200935789.bmp");
  c.video.g_aLocalFrame = PatternFrame(2);
  ImCmd_Click(c, 2);
  EXPECT_EQ(TickerCount(kSaved), 1);
  EXPECT_FALSE(fs::is_symlink(app / "photo" / "200935789.bmp"));
  EXPECT_EQ(ReadFile(app / "photo" / "200935789.bmp"), PatternFrame(2));
  EXPECT_EQ(ReadFile(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  fs::remove(outside);
}

TEST_F(Photos, AnEmptyFrameWritesNothing) {
  ImCmd_Click(c, 6);
  EXPECT_EQ(TickerCount(kFailed), 1);
  EXPECT_TRUE(!fs::exists(app / "photo") || fs::is_empty(app / "photo"));
}

TEST_F(Photos, TheAlbumMakesTheFolderAndAsksTheOpenServiceOnce) {
  ImCmd_Click(c, 0);
  EXPECT_TRUE(fs::is_directory(app / "photo"));
  ASSERT_EQ(c.shell.opened.size(), 1u);
  EXPECT_EQ(c.shell.opened[0].operation, u"Open");
  EXPECT_EQ(TextToUtf8(c.shell.opened[0].file), (app / "photo").string());
  ImCmd_Click(c, 0);
  EXPECT_EQ(c.shell.opened.size(), 2u) << "once a press";
}

TEST(Album, AFolderThatCannotBeMadeOpensNothing) {
  VideoTable v;
  std::ofstream(v.app / "photo") << "a file";
  ImCmd_Click(v.c, 0);
  EXPECT_TRUE(v.c.shell.opened.empty());
}

struct Buttons : ::testing::Test, VideoTable {};

TEST_F(Buttons, EnlargeTogglesTheWindow) {
  for (int16_t button : {1, 5, 9}) {
    const char16_t* name = button == 1 ? u"frm_Local" : button == 5 ? u"frm_Remote1" : u"frm_Remote2";
    ImCmd_Click(c, button);
    EXPECT_TRUE(c.forms.Shown(name));
    ImCmd_Click(c, button);
    EXPECT_FALSE(c.forms.IsLoaded(name)) << "pressed again: unloaded";
  }
}

TEST_F(Buttons, TheAddFriendButtonsAndIndexesOutsideDoNothing) {
  MainForm& t = T();
  std::string before = DumpTable();
  for (int16_t i : {7, 11, -1, 12, 100}) ImCmd_Click(c, i);
  EXPECT_EQ(DumpTable(), before);
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Remote2"));
  EXPECT_FALSE(t.Timer_Zoom.Enabled());
}

TEST_F(Buttons, ClosingAndReopeningTheOwnVideo) {
  MainForm& t = T();
  RunPlugin();
  OwnSeatDescribed(c);
  notices.clear();
  ImCmd_Click(c, 3);
  EXPECT_FALSE(t.vcap1.Capturing());
  EXPECT_FALSE(t.vcap1.Visible());
  EXPECT_FALSE(t.PicLocal(0).Visible());
  EXPECT_TRUE(t.ImgShow(0).Visible());
  EXPECT_FALSE(t.Tou(0).Visible()) << "hidden while the plug-in runs";
  EXPECT_EQ(c.video.g_bCapturing, -1) << "kept: the show button starts again";
  EXPECT_EQ(notices, (std::vector<std::string>{"2 -1 0"}));
  ImCmd_Click(c, 3);
  EXPECT_EQ(notices.size(), 1u) << "a hidden camera closes nothing";

  ImgShow_Click(c, 0);
  EXPECT_TRUE(t.vcap1.Capturing());
  EXPECT_TRUE(t.vcap1.Visible());
  EXPECT_TRUE(t.PicLocal(0).Visible());
  EXPECT_FALSE(t.ImgShow(0).Visible());
  EXPECT_FALSE(t.Tou(0).Visible());
  EXPECT_FALSE(t.Tou(0).Enabled());
  EXPECT_EQ(notices.back(), "2 0 0");

  // Without the plug-in the avatar shows after the close.
  c.props.Prop_GameDllState = 0;
  ImCmd_Click(c, 3);
  EXPECT_TRUE(t.Tou(0).Visible());
  EXPECT_LT(t.Tou(0).ZPosition(), t.ImgShow(0).ZPosition()) << "the avatar ends in front of the show button";
  c.video.g_bCapturing = 0;
  ImgShow_Click(c, 0);
  EXPECT_FALSE(t.vcap1.Capturing()) << "nothing to restart after the video was left";
}

TEST_F(Buttons, BlockingAndShowingAPeerPane) {
  MainForm& t = T();
  RunPlugin();
  VideoOn();
  Link().SetChannel(1, u"bob", 15);
  Link().SetChannel(2, u"carol", 15);
  Link().RaiseDataReceived(1, PatternFrame(1));
  Link().RaiseDataReceived(2, PatternFrame(2));
  Pump();
  ImCmd_Click(c, 5);  // frm_Remote1 shown
  notices.clear();

  ImCmd_Click(c, 4);
  ImCmd_Click(c, 8);
  EXPECT_EQ(c.video.g_aVideoSeatStateC, (std::array<int16_t, 2>{-1, -1}));
  for (int pane : {1, 2}) {
    EXPECT_FALSE(t.PicLocal(pane).Visible()) << pane;
    EXPECT_FALSE(t.vshow1(pane).Visible()) << pane;
    EXPECT_FALSE(t.ImgKuang(pane).Visible()) << pane;
    EXPECT_TRUE(t.ImgShow(pane).Visible()) << pane;
  }
  EXPECT_TRUE(t.vshow1(1).Frame().IsNothing()) << "pane 1 is cleared";
  EXPECT_FALSE(t.vshow1(2).Frame().IsNothing()) << "pane 2 is not";
  EXPECT_FALSE(t.ImgReplace(0).Visible());
  EXPECT_FALSE(c.forms.frm_Remote1().Visible());
  EXPECT_EQ(notices, (std::vector<std::string>{"2 -1 1", "2 -1 2"}));
  ImCmd_Click(c, 4);
  EXPECT_EQ(notices.size(), 2u) << "a second block does nothing";

  // Frames while blocked: pane 1 keeps its last, pane 2 follows.
  Link().RaiseDataReceived(1, PatternFrame(3));
  Link().RaiseDataReceived(2, PatternFrame(4));
  Pump();
  EXPECT_EQ(c.video.g_aRemoteFrame1, PatternFrame(1));
  EXPECT_EQ(c.video.g_aRemoteFrame2, PatternFrame(4));

  ImgShow_Click(c, 2);
  EXPECT_EQ(c.video.g_aVideoSeatStateC[1], 0);
  EXPECT_TRUE(t.vshow1(2).Visible());
  EXPECT_TRUE(t.ImgKuang(2).Visible());
  EXPECT_TRUE(t.PicLocal(2).Visible());
  EXPECT_TRUE(t.ImgReplace(0).Visible());
  EXPECT_FALSE(t.ImgShow(2).Visible());
  EXPECT_EQ(t.vshow1(2).Format(), t.vcap1.GetVideoFormat());
  EXPECT_EQ(notices.back(), "2 0 2");
  ui.Advance(30);
  EXPECT_EQ(t.vshow1(2).Frame(), *DecodeBmp(PatternFrame(4))) << "the pane timer redraws the kept frame";
}

TEST_F(Buttons, BlockingAPaneThatIsNotShownMakesItsDisplayVisible) {
  MainForm& t = T();
  RunPlugin();
  ImCmd_Click(c, 4);
  EXPECT_TRUE(t.vshow1(1).Visible());
  EXPECT_FALSE(t.ImgKuang(1).Visible());
  EXPECT_TRUE(notices.empty());
}

TEST_F(Buttons, HoverPicturesTheTooltipBoxAndTheReset) {
  MainForm& t = T();
  struct Case {
    int16_t index;
    int32_t hover, rest;
    const char16_t* tip;  // the tooltip box's text, or none
    float tipWidth;
  } cases[] = {
      {0, 0, 0, u"像册", 28},  {1, 555, 551, u"放大", 28}, {2, 556, 552, u"拍照", 28},
      {3, 557, 553, u"关闭视频", 54}, {4, 554, 550, nullptr, 0}, {7, 559, 558, nullptr, 0},
      {9, 555, 551, nullptr, 0}, {11, 559, 558, nullptr, 0},
  };
  for (const Case& k : cases) {
    const int32_t before = t.ImCmd(k.index).GetPicture().resourceId;
    t.Tiplbl.SetVisible(false);
    ImCmd_MouseMove(c, k.index);
    EXPECT_EQ(c.video.g_aVideoButtonState[k.index], -1) << k.index;
    EXPECT_EQ(t.ImCmd(k.index).GetPicture().resourceId, k.hover ? k.hover : before) << k.index;
    if (k.tip) {
      EXPECT_TRUE(t.Tiplbl.Visible()) << k.index;
      EXPECT_EQ(t.Tiplbl.Text(), k.tip);
      EXPECT_FLOAT_EQ(t.Tiplbl.Width(), k.tipWidth) << k.index;
      Image& b = t.ImCmd(k.index);
      EXPECT_FLOAT_EQ(t.Tiplbl.Left(), t.PicLocal(0).Left() + b.Left() + b.Width()) << k.index;
      // 10 pixels down the strip, or standing on the table's lower edge.
      EXPECT_FLOAT_EQ(t.Tiplbl.Top(), std::min(t.PicLocal(0).Top() + 10, 768 - t.Tiplbl.Height())) << k.index;
    } else {
      EXPECT_FALSE(t.Tiplbl.Visible()) << k.index;
    }
  }
  EXPECT_EQ(t.ImCmd(4).ToolTipText(), u"屏蔽");
  EXPECT_EQ(t.ImCmd(7).ToolTipText(), u"加为好友");
  EXPECT_EQ(t.ImgShow(1).ToolTipText(), u"打开视频");

  PicLocal_MouseMove(c);
  EXPECT_FALSE(t.Tiplbl.Visible());
  for (const Case& k : cases) {
    EXPECT_EQ(c.video.g_aVideoButtonState[k.index], 0) << k.index;
    if (k.rest) {
      EXPECT_EQ(t.ImCmd(k.index).GetPicture().resourceId, k.rest) << k.index;
    }
  }
}

// The tooltip box, a text box above the buttons' strip, has the size of its
// text: a line of its font high, as wide as the buttons' widths (28 and 54
// design pixels) where its text fits them, as wide as its text where it
// does not (the small table's scale), and inside the table.
TEST_F(Buttons, TheTooltipBoxIsALineOfItsTextHighAndNeverNarrowerThanItsText) {
  MainForm& t = T();
  ASSERT_TRUE(t.Tiplbl.Windowed()) << "drawn under the strip it stands on";
  struct Case {
    float scale;
    int16_t index;
    float width;  // pixels of the table surface
  } cases[] = {
      // Two and four signs of 12 pixels and the box's margins: 28 and 52.
      {1.0f, 0, 28}, {1.0f, 2, 28}, {1.0f, 3, 54},
      {0.78125f, 1, 28}, {0.78125f, 3, 52},
  };
  for (const Case& k : cases) {
    const std::string at = std::to_string(k.scale) + " ImCmd(" + std::to_string(k.index) + ")";
    c.layout.g_dScaleX = c.layout.g_dScaleY = k.scale;
    t.Tiplbl.Move(0, 0, 0, 0);
    ImCmd_MouseMove(c, k.index);
    ASSERT_TRUE(t.Tiplbl.Visible()) << at;
    EXPECT_FLOAT_EQ(t.Tiplbl.Width(), k.width) << at;
    // A line of 15 pixels in the frame.
    EXPECT_FLOAT_EQ(t.Tiplbl.Height(), 17) << at;
    EXPECT_EQ(FontPx(t.Tiplbl.GetFont()), 12) << at;
    EXPECT_FLOAT_EQ(t.Tiplbl.Top(), std::min(t.PicLocal(0).Top() + 10 * k.scale, 768.0f - 17)) << at;
    EXPECT_EQ(t.Tiplbl.ZPosition(), 0) << at;
  }
  // With the camera on, the strip sits under the camera picture at the
  // table's foot, where the box 10 pixels down would reach past the table's
  // lower edge: it stands on the edge, whole.
  c.layout.g_dScaleX = c.layout.g_dScaleY = 1.0f;
  ASSERT_FLOAT_EQ(t.Pic1.ScaleHeight(), 768);
  t.PicLocal(0).SetTop(t.vcap1.Top() + t.vcap1.Height());
  ASSERT_GT(t.PicLocal(0).Top() + 10 + 17, 768);
  ImCmd_MouseMove(c, 3);
  EXPECT_FLOAT_EQ(t.Tiplbl.Top() + t.Tiplbl.Height(), 768);
  EXPECT_FLOAT_EQ(t.Tiplbl.Height(), 17);
}

}  // namespace
}  // namespace qv::test
