// The video component's events on the table and the redraw timers, driven
// through the link's test end with video on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/video_fixture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Channel {
  std::u16string user;
  int16_t state;
};

struct VideoEvents : ::testing::Test, VideoTable {
  VideoEvents() { VideoOn(); }
};

TEST_F(VideoEvents, TheLoginAnswerTakesTheLastChannelThatQualifiesAndSkipsEmptyNames) {
  struct Case {
    const char* label;
    std::u16string left, right;
    Channel ch1, ch2;
    std::vector<std::string> calls;
  } cases[] = {
      {"both free: the last free channel wins for the left player", u"bob", u"carol", {u"", 0}, {u"", 0},
       {"ConnectChannel 2 bob", "ConnectChannel 1 carol"}},
      {"each already on a channel: kept when linked", u"bob", u"carol", {u"bob", 12}, {u"carol", 15}, {}},
      {"the player's channel wins over a free one before it", u"bob", u"carol", {u"", 0}, {u"bob", 5},
       {"ConnectChannel 2 bob", "ConnectChannel 1 carol"}},
      {"an empty seat is skipped", u"", u"carol", {u"", 0}, {u"", 0}, {"ConnectChannel 2 carol"}},
      {"both busy with strangers: channel 1 is linked, nothing", u"bob", u"carol", {u"x", 12}, {u"y", 12}, {}},
      {"strangers only asked for: channel 1, requested again", u"bob", u"carol", {u"x", 3}, {u"y", 3},
       {"ConnectChannel 1 bob", "ConnectChannel 1 carol"}},
  };
  for (const Case& k : cases) {
    VideoTable v;
    v.VideoOn();
    v.c.game.custom[1].name = k.left;
    v.c.game.custom[2].name = k.right;
    v.Link().SetChannel(1, k.ch1.user, k.ch1.state);
    v.Link().SetChannel(2, k.ch2.user, k.ch2.state);
    v.Link().RaiseServerStatus(2);
    v.Pump();
    EXPECT_EQ(v.Link().Journal(), k.calls) << k.label;
    EXPECT_EQ(v.c.video.g_bVideoServerOnline, -1) << k.label;
    EXPECT_EQ(v.c.video.g_bVideoPeersRequested, -1) << k.label;
  }
}

TEST_F(VideoEvents, ARepeatedStatus2RequestsNothing) {
  Deal(c);  // the login clears both flags
  Pump();   // no server: status 0
  Link().ClearJournal();
  for (int16_t status : {2, 2, 1, 2}) Link().RaiseServerStatus(status);
  Pump();
  EXPECT_THAT(Link().Journal(), ElementsAre("ConnectChannel 2 bob", "ConnectChannel 1 carol"));
  EXPECT_EQ(c.video.g_bVideoServerOnline, -1);
  Link().ClearJournal();
  Settle(c);
  Link().ClearJournal();
  Link().RaiseServerStatus(2);
  Pump();
  EXPECT_THAT(Link().Journal(), IsEmpty()) << "after leaving video the peers count as requested";
}

TEST_F(VideoEvents, AnOpeningChannelGetsTheFormatTheModeAndTheLastFrame) {
  OwnSeatDescribed(c);
  c.video.g_aLocalFrame = PatternFrame(7);
  for (int16_t state : {13, 14, 15, 9, 16}) Link().RaiseChannelStateChanged(2, state);
  Pump();
  EXPECT_THAT(Link().Journal(), ElementsAre("SendFormat 2 160x120x24", "SendMode 2 2", "SendData 2 57654",
                                            "SendFormat 2 160x120x24", "SendMode 2 2", "SendData 2 57654"));
}

TEST_F(VideoEvents, PeerFramesReachTheirPanesByUserChannelAndState) {
  struct Case {
    const char* label;
    float scale;
    int16_t channel;
    Channel on;  // the channel's user and state
    bool blockPane2;
    bool kept1, kept2, shown1, shown2;
    bool replace0, replace1;  // both start shown
    std::vector<std::string> notices;
  } cases[] = {
      {"channel 0 is nobody's", 1.0f, 0, {u"", 0}, false, false, false, false, false, true, true, {}},
      {"channel 3 is above the count", 1.0f, 3, {u"", 0}, false, false, false, false, false, true, true, {}},
      {"left player, state 9: neither kept nor drawn", 1.0f, 1, {u"bob", 9}, false, false, false, false, false, true,
       true, {}},
      {"left player, state 10: the pane opens", 1.0f, 1, {u"bob", 10}, false, true, false, true, false, true, true,
       {"2 0 1"}},
      {"right player at full size: the first backdrop", 1.0f, 2, {u"carol", 12}, false, false, true, false, true, true,
       false, {"2 0 2"}},
      {"right player on the small table: the second backdrop", 0.78125f, 2, {u"carol", 12}, false, false, true, false,
       true, false, true, {"2 0 2"}},
      {"right player, state 9: kept, not drawn", 1.0f, 2, {u"carol", 9}, false, false, true, false, false, true, true,
       {}},
      {"right player, pane blocked: kept, not drawn", 1.0f, 1, {u"carol", 15}, true, false, true, false, false, true,
       true, {}},
      {"a user in neither seat: both backdrops go", 1.0f, 1, {u"dave", 15}, false, false, false, false, false, false,
       false, {}},
  };
  for (const Case& k : cases) {
    VideoTable v;
    v.VideoOn();
    v.RunPlugin();
    MainForm& t = v.T();
    v.c.layout.g_dScaleX = v.c.layout.g_dScaleY = k.scale;
    t.ImgReplace(0).SetVisible(true);
    t.ImgReplace(1).SetVisible(true);
    if (k.blockPane2) v.c.video.g_aVideoSeatStateC[1] = -1;
    v.Link().SetChannel(k.channel, k.on.user, k.on.state);
    const VideoBytes frame = PatternFrame(11);
    v.Link().RaiseDataReceived(k.channel, frame);
    v.Pump();
    EXPECT_EQ(v.c.video.g_aRemoteFrame1 == frame, k.kept1) << k.label;
    EXPECT_EQ(v.c.video.g_aRemoteFrame2 == frame, k.kept2) << k.label;
    for (int pane : {1, 2}) {
      bool shown = pane == 1 ? k.shown1 : k.shown2;
      EXPECT_EQ(t.vshow1(pane).Visible(), shown) << k.label << " pane " << pane;
      EXPECT_EQ(t.ImgKuang(pane).Visible(), shown) << k.label << " pane " << pane;
      EXPECT_EQ(t.PicLocal(pane).Visible(), shown) << k.label << " pane " << pane;
      EXPECT_EQ(v.c.video.g_aVideoSeatStateB[pane - 1], shown ? -1 : 0) << k.label << " pane " << pane;
      if (shown) {
        EXPECT_EQ(t.vshow1(pane).Frame(), *DecodeBmp(frame)) << k.label;
      }
      EXPECT_EQ((pane == 1 ? t.Timer_Vshow1 : t.Timer_Vshow2).Enabled(), shown) << k.label;
    }
    EXPECT_EQ(t.ImgReplace(0).Visible(), k.replace0) << k.label;
    EXPECT_EQ(t.ImgReplace(1).Visible(), k.replace1) << k.label;
    EXPECT_EQ(v.notices, k.notices) << k.label;
  }
}

TEST_F(VideoEvents, LaterFramesOnlyRedrawAndAShownWindowGetsEveryFrame) {
  MainForm& t = T();
  RunPlugin();
  Link().SetChannel(1, u"bob", 15);
  Link().RaiseDataReceived(1, PatternFrame(1));
  Pump();
  c.forms.frm_Remote1().Show();
  t.vshow1(1).SetVisible(false);  // hidden after its first opening: a plain redraw
  for (uint32_t n = 2; n <= 4; ++n) Link().RaiseDataReceived(1, PatternFrame(n));
  Pump();
  EXPECT_EQ(notices, (std::vector<std::string>{"2 0 1"})) << "one notice, at the first frame";
  EXPECT_FALSE(t.vshow1(1).Visible());
  EXPECT_EQ(t.vshow1(1).Frame(), *DecodeBmp(PatternFrame(4)));
  EXPECT_EQ(c.forms.frm_Remote1().vshow1.Frame(), *DecodeBmp(PatternFrame(4)));
  EXPECT_TRUE(c.forms.frm_Remote1().vshow1.Visible());
  EXPECT_EQ(c.video.g_aRemoteFrame1, PatternFrame(4));
}

TEST_F(VideoEvents, CapturedFramesArePacedBelowState15AndAllSentAt15) {
  for (int16_t paced : {12, 10}) {
    VideoTable v;
    v.Link().SetChannel(1, u"bob", paced);
    v.Link().SetChannel(2, u"carol", 15);
    OwnSeatDescribed(v.c);
    v.ui.Advance(7000);
    ASSERT_EQ(v.T().vcap1.FramesCaptured(), 70u);
    std::vector<int> sentOn1;
    int frame = 0;
    for (const std::string& line : v.Link().Journal()) {
      if (line == "SendData 2 57654") ++frame;
      if (line == "SendData 1 57654") sentOn1.push_back(frame + 1);
    }
    EXPECT_EQ(frame, 70) << "state 15: every frame";
    EXPECT_EQ(sentOn1, (std::vector<int>{1, 2, 3, 24, 45, 66})) << "state " << paced;
  }
}

TEST_F(VideoEvents, WithVideoOffFramesAreKeptAndDrawnInTheOwnWindowAndSentNowhere) {
  c.core.g_bVideoOn = 0;
  OwnSeatDescribed(c);
  ui.Advance(300);
  EXPECT_EQ(c.video.g_aLocalFrame, PatternFrame(2));
  c.forms.frm_Local().Show();
  ui.Advance(100);
  EXPECT_EQ(c.forms.frm_Local().vshow1.Frame(), *DecodeBmp(PatternFrame(3)));
  EXPECT_THAT(Link().Journal(), IsEmpty());
}

TEST_F(VideoEvents, TheZoomTimerPaintsTheKeptFrameOnceAndSparesAClosedWindow) {
  MainForm& t = T();
  c.video.g_aRemoteFrame2 = PatternFrame(5);
  ImCmd_Click(c, 9);  // frm_Remote2 opens
  frm_Video& w = c.forms.frm_Remote2();
  EXPECT_TRUE(t.Timer_Zoom.Enabled());
  ui.Advance(99);
  EXPECT_TRUE(w.vshow1.Frame().IsNothing());
  ui.Advance(1);
  EXPECT_EQ(w.vshow1.Frame(), *DecodeBmp(PatternFrame(5)));
  EXPECT_FALSE(t.Timer_Zoom.Enabled()) << "one shot";

  // Opened, then closed within 100 ms: the timer finds no window and loads none.
  ImCmd_Click(c, 9);  // closes it
  ImCmd_Click(c, 9);  // opens it again
  ui.Advance(50);
  c.forms.frm_Remote2().ImgCmd_Click(0);
  ui.Advance(200);
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Remote2"));
  EXPECT_FALSE(t.Timer_Zoom.Enabled());

  c.video.g_iZoomWindow = 7;
  t.Timer_Zoom.SetEnabled(true);
  ui.Advance(100);
  EXPECT_FALSE(c.forms.IsLoaded(u"frm_Local")) << "another index does nothing";
}

TEST_F(VideoEvents, ThePaneTimersRedrawTwiceWhileTheStripShows) {
  MainForm& t = T();
  c.video.g_aRemoteFrame1 = PatternFrame(2);
  c.video.g_aRemoteFrame2 = PatternFrame(3);
  t.PicLocal(1).SetVisible(true);
  t.PicLocal(2).SetVisible(false);
  t.Timer_Vshow1.SetEnabled(true);
  t.Timer_Vshow2.SetEnabled(true);
  ui.Advance(30);
  EXPECT_EQ(t.vshow1(1).FramesShown(), 2u);
  EXPECT_EQ(t.vshow1(1).Frame(), *DecodeBmp(PatternFrame(2)));
  EXPECT_EQ(t.vshow1(2).FramesShown(), 0u) << "a hidden strip: nothing";
  EXPECT_FALSE(t.Timer_Vshow1.Enabled());
  EXPECT_FALSE(t.Timer_Vshow2.Enabled());
}

}  // namespace
}  // namespace qv::test
