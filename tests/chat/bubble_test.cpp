#include "chat_fixture.h"

namespace qv::test {
namespace {

struct BubbleTest : ChatFixture {
  void SetUp() override {
    ChatFixture::SetUp();
    t->Show();
  }
  frmSpeakBox* Bubble(int seat) {
    return static_cast<frmSpeakBox*>(c.desktop.FindByTag(std::u16string(1, u'0' + seat) + u"speak"));
  }
};

TEST_F(BubbleTest, RegionLeavesOutEveryPixelOfTheCornerColour) {
  // The corner colour (white) is also inside the bubble.
  const Colour W = 0xFFFFFF, B = 0x000000;
  std::vector<Colour> px = {
      W, B, B, W, B, B,  //
      B, W, B, B, B, B,  //
      W, W, W, W, W, W,  //
  };
  auto& w = static_cast<frmSpeakBox&>(c.desktop.Load(c.forms.NewSpeakBox()));
  w.imgSpeakBox(1).SetPicture(Picture::WithPixels(6, 3, px));
  int32_t key = 0;
  ASSERT_TRUE(ShapeSpeakBox(c, w, 1, key));
  EXPECT_EQ(key, static_cast<int32_t>(W));
  EXPECT_EQ(w.Tag(), u"1speak");
  EXPECT_EQ(w.Width(), 6 * 15);
  ASSERT_NE(w.WindowRegion(), nullptr);
  const std::vector<RectPx> want = {{1, 0, 3, 1}, {4, 0, 5, 1}, {0, 1, 1, 2}, {2, 1, 5, 2}};
  EXPECT_EQ(w.WindowRegion()->rects, want);  // the last column stays outside
  EXPECT_TRUE(w.picSplash.GetPicture().IsNothing());
  EXPECT_FALSE(ShapeSpeakBox(c, w, 1, key)) << "the seat has its window";
}

TEST_F(BubbleTest, DrawnBubblesCutToTheirOutline) {
  const int32_t sizes[3][2] = {{174, 92}, {208, 104}, {208, 104}};
  for (int s = 0; s < 3; ++s) {
    PrepareSpeakBox(c, static_cast<int16_t>(s));
    frmSpeakBox* b = Bubble(s);
    ASSERT_NE(b, nullptr) << s;
    EXPECT_EQ(b->Width(), sizes[s][0] * 15.0f) << s;
    EXPECT_EQ(b->Height(), sizes[s][1] * 15.0f) << s;
    const Region* r = b->WindowRegion();
    ASSERT_NE(r, nullptr) << s;
    EXPECT_FALSE(r->Contains(0, 0)) << s;
    EXPECT_TRUE(r->Contains(sizes[s][0] / 2, sizes[s][1] / 3)) << s;
    EXPECT_TRUE(b->Visible()) << s;
    EXPECT_TRUE(b->Topmost()) << s;
    EXPECT_EQ(b->labPhrase.Caption(), u"  ") << s;
  }
  EXPECT_EQ(c.desktop.FindByCaption(u"speakbox").size(), 3u);
}

TEST_F(BubbleTest, PlacementBySeatAtBothScales) {
  for (float scale : {1.0f, 0.78125f}) {
    for (Window* w : c.desktop.FindByCaption(u"speakbox")) w->Unload();
    c.layout.g_dScaleX = c.layout.g_dScaleY = scale;
    const float side = 600 + 300 + 11520 * 0.11f + scale * 80;
    struct Case {
      int seat;
      float prepareLeft, top, labelLeft, labelTop, showLeft;
    } cases[] = {
        {0, -174 * 15.0f, 600 + scale * 8550, scale * 260, scale * 190, 1500 + scale * 1500},
        {1, -208 * 15.0f - scale * 400, side, scale * 510, scale * 665, 1500 + scale * 1050 - scale * 400},
        {2, 1500 + scale * 11175 - scale * 400, side, scale * 430, scale * 705, 1500 + scale * 11175 - scale * 400},
    };
    for (const auto& k : cases) {
      PrepareSpeakBox(c, static_cast<int16_t>(k.seat));
      frmSpeakBox* b = Bubble(k.seat);
      ASSERT_NE(b, nullptr);
      EXPECT_FLOAT_EQ(b->Left(), k.prepareLeft) << scale << " seat " << k.seat;
      EXPECT_FLOAT_EQ(b->Top(), k.top) << scale << " seat " << k.seat;
      EXPECT_FLOAT_EQ(b->labPhrase.Left(), k.labelLeft) << scale << " seat " << k.seat;
      EXPECT_FLOAT_EQ(b->labPhrase.Top(), k.labelTop) << scale << " seat " << k.seat;
      b->showMe(static_cast<int16_t>(k.seat), u"x", 210, 8, 4, 2000);
      EXPECT_FLOAT_EQ(b->Left(), k.showLeft) << scale << " seat " << k.seat;
      EXPECT_FLOAT_EQ(b->Top(), k.top) << scale << " seat " << k.seat;
    }
  }
}

TEST_F(BubbleTest, FadeInHoldFadeOutAndPark) {
  ShowChat(c, DecodeChat(Incoming(4, u"Bob说道： 你好", 1, 2)));
  frmSpeakBox* b = Bubble(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->labPhrase.Caption(), u"你好");
  const int64_t start = c.loop.NowMicros();
  struct Case {
    int tick;
    int32_t alpha;
  } cases[] = {{1, 8}, {26, 208}, {27, 208}, {276, 208}, {277, 206}, {328, 2}, {329, 2}};
  for (const auto& k : cases) {
    ASSERT_TRUE(c.loop.RunUntil([&] { return b->counter >= 8 * k.tick; }, c.loop.NowMicros() + 60'000'000))
        << k.tick;
    EXPECT_EQ(b->Alpha(), k.alpha) << "tick " << k.tick;
    EXPECT_EQ(b->tmrFadeIn.Enabled(), k.tick < 329) << "tick " << k.tick;
  }
  // The 1 ms timer runs at the loop's 10 ms minimum.
  EXPECT_NEAR((c.loop.NowMicros() - start) / 1000.0, 3290, 10);
  EXPECT_EQ(b->labPhrase.Caption(), u"");
  EXPECT_FLOAT_EQ(b->Left(), -2 * b->Width());
  EXPECT_TRUE(b->Visible());
  c.loop.RunFor(1000);
  EXPECT_EQ(b->counter, 8 * 329);
}

TEST_F(BubbleTest, ASeatsNextPhraseReusesItsWindowAndRestarts) {
  ShowChat(c, DecodeChat(Incoming(4, u"x", 1, 2)));
  frmSpeakBox* b = Bubble(1);
  ASSERT_NE(b, nullptr);
  c.loop.RunUntil([&] { return b->counter >= 400; }, c.loop.NowMicros() + 60'000'000);
  size_t windows = c.desktop.Windows().size();
  ShowChat(c, DecodeChat(Incoming(4, u"x", 2, 5)));
  EXPECT_EQ(c.desktop.Windows().size(), windows);
  EXPECT_EQ(Bubble(1), b);
  EXPECT_EQ(b->counter, 0);
  EXPECT_EQ(b->labPhrase.Caption(), u"再来一局");
  c.loop.RunUntil([&] { return b->counter >= 8; }, c.loop.NowMicros() + 60'000'000);
  EXPECT_EQ(b->Alpha(), 8);
  ShowChat(c, DecodeChat(Incoming(2, u"x", 1, 1)));
  ShowChat(c, DecodeChat(Incoming(1, u"x", 1, 1)));
  std::vector<std::u16string> tags;
  for (Window* w : c.desktop.FindByCaption(u"speakbox")) tags.push_back(w->Tag());
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<std::u16string>{u"0speak", u"1speak", u"2speak"}));
}

TEST_F(BubbleTest, MinimiseHidesAndRestoreResets) {
  ShowChat(c, DecodeChat(Incoming(4, u"x", 1, 2)));
  frmSpeakBox* b = Bubble(1);
  c.loop.RunUntil([&] { return b->counter >= 80; }, c.loop.NowMicros() + 60'000'000);
  t->SetWindowState(vbMinimized);
  EXPECT_FALSE(b->Visible());
  t->SetWindowState(vbNormal);
  EXPECT_FALSE(b->Visible());
  EXPECT_FALSE(b->tmrFadeIn.Enabled());
  EXPECT_EQ(b->Alpha(), 0);
  EXPECT_TRUE(b->Topmost());
}

}  // namespace
}  // namespace qv::test
