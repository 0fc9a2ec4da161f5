// The hand's four video steps, with the shipped switches (video off) and
// with video on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "video/video_fixture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Shipped : ::testing::Test, VideoTable {};

TEST_F(Shipped, TheCameraOpensOnceOverTheAvatarAndRunsThroughTheSettlement) {
  MainForm& t = T();
  OwnSeatDescribed(c);
  EXPECT_EQ(t.vcap1.DeviceOpens(), 1);
  EXPECT_EQ(c.video.g_bCapturing, -1);
  EXPECT_TRUE(t.vcap1.Capturing());
  // Over the avatar, the strip right under the picture.
  Image& tou = t.Tou(0);
  EXPECT_EQ(t.vcap1.Left(), tou.Left());
  EXPECT_EQ(t.vcap1.Top(), tou.Top());
  EXPECT_FLOAT_EQ(t.vcap1.Height(), tou.Height() - 7);
  EXPECT_EQ(t.vcap1.Width(), tou.Width());
  EXPECT_FLOAT_EQ(t.PicLocal(0).Top(), t.vcap1.Top() + t.vcap1.Height());
  EXPECT_FLOAT_EQ(t.Proponeself.Left(), t.vcap1.Left() - 10);
  EXPECT_FLOAT_EQ(t.Proponeself.Height(), t.vcap1.Height() + 35);
  EXPECT_TRUE(t.vcap1.Setting4() && t.vcap1.Setting2() && !t.vcap1.Setting1());
  EXPECT_EQ(t.vcap1.CaptureMode(), 2);

  for (int hand = 0; hand < 3; ++hand) {
    Deal(c);
    for (int play = 0; play < 4; ++play) Play(c);
    ui.Advance(1000);
    Settle(c);
    EXPECT_TRUE(t.vcap1.Visible()) << "the camera runs on through settlements, hand " << hand;
    EXPECT_TRUE(t.PicLocal(0).Visible()) << hand;
    EXPECT_EQ(c.video.g_bCapturing, -1) << hand;
  }
  Deal(c);
  EXPECT_EQ(t.vcap1.DeviceOpens(), 1) << "a running camera is only hidden and shown again";
  EXPECT_TRUE(t.vcap1.Visible());
  EXPECT_TRUE(t.vcap1.Capturing());
  EXPECT_EQ(TickerCount(kNoCameraLine), 0);
  EXPECT_EQ(c.video.g_aLocalFrame, PatternFrame(t.vcap1.FramesCaptured() - 1)) << "frames are kept";
}

TEST_F(Shipped, TheOnceFlagsOverHands) {
  struct Step {
    const char* label;
    void (*run)(Client&);
    std::array<int16_t, 4> after;
  } steps[] = {
      {"a settlement before anything: flags only", Settle, {0, 0, 0, -1}},
      {"20 for the own seat", OwnSeatDescribed, {-1, 0, 0, -1}},
      {"the deal", Deal, {-1, -1, 0, 0}},
      {"a play", Play, {-1, -1, -1, 0}},
      {"another play", Play, {-1, -1, -1, 0}},
      {"the settlement", Settle, {0, 0, 0, -1}},
      {"a second settlement does nothing", Settle, {0, 0, 0, -1}},
      {"the next deal", Deal, {-1, -1, 0, 0}},
  };
  for (const Step& s : steps) {
    s.run(c);
    EXPECT_EQ(c.video.g_aVideoOnce, s.after) << s.label;
  }
}

TEST_F(Shipped, PluginNoticesComeOnlyWhileThePluginRuns) {
  struct Case {
    const char* label;
    bool plugin;
    std::vector<std::string> notices;
  } cases[] = {
      // 20: one; the first deal: the login's one; the next deal: two.
      {"with the plug-in", true, {"2 0 0", "2 0 0", "2 0 0", "2 0 0"}},
      {"without the plug-in", false, {}},
  };
  for (const Case& k : cases) {
    VideoTable v;
    if (k.plugin) v.RunPlugin();
    OwnSeatDescribed(v.c);
    Deal(v.c);
    Play(v.c);
    Settle(v.c);
    Deal(v.c);
    EXPECT_EQ(v.notices, k.notices) << k.label;
  }
}

TEST_F(Shipped, TheSocketSeesOnlyTheUnloadsLogout) {
  MainForm& t = T();
  OwnSeatDescribed(c);
  for (int hand = 0; hand < 2; ++hand) {
    Deal(c);
    Play(c);
    Play(c);
    Settle(c);
  }
  Deal(c);
  ui.Advance(500);
  EXPECT_THAT(Link().Journal(), IsEmpty());
  EXPECT_THROW(t.Unload(), ProcessEnded);
  EXPECT_THAT(Link().Journal(), ElementsAre("Logout"));
  EXPECT_FALSE(t.vcap1.Capturing()) << "unloading stops the camera";
  EXPECT_FALSE(t.vcap1.DeviceOpen()) << "and closes it";
}

// A plug-in whose video notices for one pane fail the way the library's own
// checks fail: an allocation, a size beyond any allocation, a range check.
struct FailingNoticePropDll : NoticePropDll {
  void (*fail)();
  int16_t pane;
  FailingNoticePropDll(std::vector<std::string>* n, void (*f)(), int16_t p) : NoticePropDll(n), fail(f), pane(p) {}
  void rec_state(int16_t kind, int16_t state, int16_t seat) override {
    NoticePropDll::rec_state(kind, state, seat);
    if (seat == pane) fail();
  }
};

TEST(VideoStepFaults, AStepFailingAsAnAllocationALengthOrAnIndexIsSkippedAndTheHandGoesOn) {
  struct Case {
    const char* label;
    void (*fail)();
    int16_t pane;  // whose notices fail: 0 the own camera, 1 left, 2 right
  } cases[] = {
      {"a failed allocation (7)", [] { throw std::bad_alloc(); }, 0},
      {"a size beyond any allocation (7)", [] { throw std::length_error("vector::reserve"); }, 0},
      {"an index out of range (9)", [] { throw std::out_of_range("vector::at"); }, 0},
      {"a failed allocation (7) for the left pane", [] { throw std::bad_alloc(); }, 1},
      {"a failed allocation (7) for the right pane", [] { throw std::bad_alloc(); }, 2},
  };
  for (const Case& k : cases) {
    VideoTable v;
    v.c.props.g_oPropDll = std::make_unique<FailingNoticePropDll>(&v.notices, k.fail, k.pane);
    v.c.props.Prop_GameDllState = 1;
    MainForm& t = v.T();
    // The camera shows over the avatar; its notice to the plug-in fails and
    // is skipped, and the steps after it run.
    ASSERT_NO_THROW(OwnSeatDescribed(v.c)) << k.label;
    EXPECT_TRUE(t.vcap1.Visible()) << k.label;
    EXPECT_TRUE(t.PicLocal(0).Visible()) << k.label;
    // A whole hand: every failing notice is skipped where it fails.
    ASSERT_NO_THROW({
      Deal(v.c);
      Play(v.c);
      Settle(v.c);
      Deal(v.c);
    }) << k.label;
    EXPECT_EQ(v.notices, (std::vector<std::string>{"2 0 0", "2 0 0", "2 0 0", "2 0 0"})) << k.label;
    EXPECT_TRUE(t.vcap1.Visible()) << k.label;
    EXPECT_EQ(v.c.video.g_bCapturing, -1) << k.label;

    // Leaving video with both peers linked: each pane's stop notice goes out,
    // a failing one is skipped, and the channel close and the window's hide
    // after it still run, the logout last.
    v.VideoOn();
    v.Link().SetChannel(1, u"bob", 12);
    v.Link().SetChannel(2, u"carol", 15);
    v.Link().ClearJournal();
    v.c.forms.frm_Remote1().Show();
    v.c.forms.frm_Remote2().Show();
    v.notices.clear();
    EXPECT_NO_THROW(Settle(v.c)) << k.label;
    EXPECT_EQ(v.notices, (std::vector<std::string>{"2 -1 1", "2 -1 2", "2 -1 0"})) << k.label;
    EXPECT_THAT(v.Link().Journal(), ElementsAre("CloseChannel 1", "CloseChannel 2", "Logout")) << k.label;
    EXPECT_FALSE(v.c.forms.frm_Remote1().Visible()) << k.label;
    EXPECT_FALSE(v.c.forms.frm_Remote2().Visible()) << k.label;
    EXPECT_FALSE(t.vcap1.Capturing()) << k.label;
  }
}

TEST(ShippedNoCamera, TheMessageAppearsOncePerSettlementPeriod) {
  // The stand-ins and, through the real pipeline, a path with no device and
  // a device that is no camera.
  for (const char* camera : {"none", "busy", "/dev/video-not-here", "/dev/null"}) {
    VideoTable v(WithCamera(camera));
    MainForm& t = v.T();
    OwnSeatDescribed(v.c);
    EXPECT_EQ(v.TickerCount(kNoCameraLine), 1) << camera;
    EXPECT_EQ(v.c.video.g_bCapturing, 0) << camera;
    EXPECT_FALSE(t.vcap1.Visible()) << camera;
    EXPECT_FALSE(t.PicLocal(0).Visible()) << camera;
    EXPECT_TRUE(t.Tou(0).Visible()) << camera << ": the avatar stays";
    Deal(v.c);
    Play(v.c);
    OwnSeatDescribed(v.c);
    EXPECT_EQ(v.c.video.g_aVideoOnce[0], -1);
    t.Sysmsg(0).Clear();
    t.Sysmsg(1).Clear();
    Settle(v.c);
    Deal(v.c);  // tried again, once
    OwnSeatDescribed(v.c);
    EXPECT_EQ(v.TickerCount(kNoCameraLine), 1) << camera;
    EXPECT_EQ(t.vcap1.DeviceOpens(), 2) << camera;
    EXPECT_THAT(v.Link().Journal(), IsEmpty()) << camera << ": no video server login in any case";
  }
}

TEST_F(Shipped, LeavingTheTableClearsTheCameraFlagWithoutStoppingTheCamera) {
  OwnSeatDescribed(c);
  c.video.g_bCapturing = 0;  // as LeaveTable leaves it
  EXPECT_TRUE(T().vcap1.Capturing());
  Settle(c);
  Deal(c);
  EXPECT_EQ(T().vcap1.DeviceOpens(), 2) << "the next hand opens the device again";
  EXPECT_TRUE(T().vcap1.Capturing()) << "a second start keeps the one capture";
}

// ---- Video on ---------------------------------------------------------------------

struct VideoOnSteps : ::testing::Test, VideoTable {
  VideoOnSteps() { VideoOn(); }
};

TEST_F(VideoOnSteps, TheLoginSetsTheLinkUpAndClearsTheServerFlags) {
  c.launch.g_sServerHost = u"game.example";
  c.video.g_bVideoServerOnline = -1;
  c.video.g_bVideoPeersRequested = -1;
  Deal(c);
  EXPECT_EQ(c.video.g_bVideoServerOnline, 0);
  EXPECT_EQ(c.video.g_bVideoPeersRequested, 0);
  EXPECT_THAT(Link().Journal(),
              ElementsAre("ServerAddress game.example", "ServerPort 8888", "ChannelCount 2", "Login alice"));
  Pump();
  EXPECT_EQ(c.video.g_bVideoServerOnline, 0) << "no server: the answer is not 2";
}

TEST_F(VideoOnSteps, RequestPeerVideoStartsAtTheSeatsOwnChannelAndTakesTheFirstMatch) {
  struct Channel {
    std::u16string user;
    int16_t state;
  };
  struct Case {
    const char* label;
    std::u16string left, right;
    Channel ch1, ch2;
    std::vector<std::string> calls;
  } cases[] = {
      {"both free: each its own channel", u"bob", u"carol", {u"", 0}, {u"", 0},
       {"ConnectChannel 1 bob", "ConnectChannel 2 carol"}},
      {"both linked on their own channels: no call", u"bob", u"carol", {u"bob", 10}, {u"carol", 15}, {}},
      {"linked the other way round: no call", u"bob", u"carol", {u"carol", 12}, {u"bob", 12}, {}},
      {"channel 1 free and the left player linked on 2: asked for again on 1", u"bob", u"carol", {u"", 0},
       {u"bob", 12}, {"ConnectChannel 1 bob"}},
      {"empty names are asked for too, on the channel that holds the empty name", u"", u"", {u"", 0}, {u"", 0},
       {"ConnectChannel 1 ", "ConnectChannel 1 "}},
      {"requested but not linked: asked again", u"bob", u"carol", {u"bob", 5}, {u"carol", 9},
       {"ConnectChannel 1 bob", "ConnectChannel 2 carol"}},
      {"a stranger linked on 1: both ask on the free channel 2, the right player last", u"bob", u"carol",
       {u"dave", 12}, {u"", 0}, {"ConnectChannel 2 bob", "ConnectChannel 2 carol"}},
  };
  for (const Case& k : cases) {
    VideoTable v;
    v.VideoOn();
    v.c.game.custom[1].name = k.left;
    v.c.game.custom[2].name = k.right;
    v.Link().SetChannel(1, k.ch1.user, k.ch1.state);
    v.Link().SetChannel(2, k.ch2.user, k.ch2.state);
    Play(v.c);
    EXPECT_EQ(v.Link().Journal(), k.calls) << k.label;
    v.Link().ClearJournal();
    Play(v.c);
    EXPECT_THAT(v.Link().Journal(), IsEmpty()) << k.label << ": once a hand";
  }
}

TEST_F(VideoOnSteps, ExitVideoClosesThePanesChannelsCameraAndLogsOut) {
  MainForm& t = T();
  RunPlugin();
  OwnSeatDescribed(c);
  Deal(c);
  Link().ClearJournal();
  Link().SetChannel(1, u"carol", 15);
  Link().SetChannel(2, u"bob", 12);
  for (int pane : {1, 2}) {
    t.vshow1(pane).SetVisible(true);
    t.PicLocal(pane).SetVisible(true);
    t.ImgKuang(pane).SetVisible(true);
    t.ImgShow(pane).SetVisible(true);
    t.ImgReplace(pane - 1).SetVisible(true);
  }
  c.video.g_aVideoSeatStateA = {5, 6, 7};
  c.video.g_aVideoSeatStateB = {-1, -1};
  c.video.g_aVideoSeatStateC = {-1, -1};
  c.video.g_aRemoteFrame1 = {1};
  c.video.g_aRemoteFrame2 = {2};
  c.core.g_bVideoSettingDirty = -1;
  c.forms.frm_Remote1().Show();
  notices.clear();
  Settle(c);
  EXPECT_THAT(Link().Journal(), ElementsAre("CloseChannel 2", "CloseChannel 1", "Logout"));
  EXPECT_EQ(notices, (std::vector<std::string>{"2 -1 1", "2 -1 2", "2 -1 0"}));
  for (int pane : {1, 2}) {
    EXPECT_FALSE(t.vshow1(pane).Visible()) << pane;
    EXPECT_FALSE(t.PicLocal(pane).Visible()) << pane;
    EXPECT_FALSE(t.ImgKuang(pane).Visible()) << pane;
    EXPECT_FALSE(t.ImgShow(pane).Visible()) << pane;
    EXPECT_FALSE(t.ImgReplace(pane - 1).Visible()) << pane;
    EXPECT_TRUE(t.Tou(pane).Visible()) << pane;
  }
  EXPECT_EQ(c.video.g_aVideoSeatStateA, (std::array<int16_t, 3>{0, 0, 7}));
  EXPECT_EQ(c.video.g_aVideoSeatStateB, (std::array<int16_t, 2>{0, 0}));
  EXPECT_EQ(c.video.g_aVideoSeatStateC, (std::array<int16_t, 2>{0, 0}));
  EXPECT_TRUE(c.video.g_aRemoteFrame1.empty());
  EXPECT_TRUE(c.video.g_aRemoteFrame2.empty());
  EXPECT_TRUE(c.forms.IsLoaded(u"frm_Remote1")) << "hidden, not unloaded";
  EXPECT_FALSE(c.forms.frm_Remote1().Visible());
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Remote2")) << "hiding a window never loads it";
  EXPECT_FALSE(t.vcap1.Capturing());
  EXPECT_FALSE(t.vcap1.Visible());
  EXPECT_FALSE(t.PicLocal(0).Visible());
  EXPECT_TRUE(t.Tou(0).Visible());
  EXPECT_EQ(c.video.g_bCapturing, 0);
  EXPECT_EQ(c.video.g_bVideoPeersRequested, -1);
  EXPECT_EQ(c.core.g_bVideoSettingDirty, 0);
}

TEST_F(VideoOnSteps, AnEmptySeatSendsNoStopNotice) {
  RunPlugin();
  c.game.custom[2].name.clear();
  Play(c);
  Settle(c);
  EXPECT_EQ(notices, (std::vector<std::string>{"2 -1 1"}));
}

}  // namespace
}  // namespace qv::test
