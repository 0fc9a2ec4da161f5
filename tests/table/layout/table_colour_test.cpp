#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main_form.h"
#include "table/layout/vos_set.h"
#include "tests/table/interaction/hand_fixture.h"

namespace qv {
namespace {

using test::HandTable;
using test::kSmall;

// The table as the re-skin finds it.
struct Scene {
  float scale = 1.0f;
  int16_t fromAlt = 0;  // the colour before the switch
  bool running = true, bidding = false;
  int16_t speakSeat = 0;
  std::vector<int> speaking;  // visible Speak(i)
  std::vector<int> lamps;     // visible Waring(i)
  int16_t index = 0;          // g_iSpeakPicIndex
};

struct Expect {
  std::vector<std::pair<int, int>> speak;  // Speak(i) -> resource id, 0: cleared, -1: untouched
  std::vector<std::pair<int, int>> lamps;  // Waring(i) -> resource whose bytes it plays, -1: untouched
  int16_t index;
};

TEST(TableColour, TheReSkinsEdgeCases) {
  struct Case {
    const char* label;
    Scene scene;
    Expect expect;
  } cases[] = {
      {"green to blue after the bidding, the right seat speaking at 3",
       {1.0f, 0, true, false, 2, {2}, {}, 3}, {{{2, 871}}, {}, 11}},
      {"blue to green during the bidding, the left seat's bubble at 9",
       {1.0f, -1, true, true, 1, {1, 2}, {0}, 9}, {{{1, 731}, {2, -1}}, {{0, -1}}, 1}},
      {"a lamp during the play, to blue on the small table",
       {kSmall, 0, true, false, 0, {}, {0, 1}, 0}, {{}, {{0, 858}, {1, 859}}, 0}},
      {"a lamp during the play, to green at full size",
       {1.0f, -1, true, false, 0, {}, {1}, 0}, {{}, {{1, 853}}, 0}},
      {"no game: only the background and the button",
       {1.0f, 0, false, false, 2, {1, 2}, {0}, 3}, {{{1, -1}, {2, -1}}, {{0, -1}}, 3}},
      {"two speech pictures at 2: the second shift leaves the table",
       {1.0f, 0, true, false, 0, {1, 2}, {}, 2}, {{{1, 870}, {2, 0}}, {}, 18}},
      {"the bubble's shift leaves the table",
       {1.0f, 0, true, true, 2, {2}, {}, 14}, {{{2, 0}}, {}, 22}},
      {"the bubble's shift lands on an empty entry",
       {1.0f, 0, true, true, 0, {0}, {}, -2}, {{{0, 0}}, {}, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const Scene& s = k.scene;
    HandTable g(s.scale);
    MainForm& t = g.Table();
    g.c.layout.g_bAltTableColour = s.fromAlt;
    g.c.game.g_bGameRunning = s.running ? -1 : 0;
    g.c.dispatch.g_bBiddingPhase = s.bidding ? -1 : 0;
    g.c.sched.g_iSpeakSeat = s.speakSeat;
    g.c.game.g_iSpeakPicIndex = s.index;
    for (int i : s.speaking) {
      t.Speak(i).SetVisible(true);
      t.Speak(i).SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
    }
    for (int i : {0, 1}) {
      t.Waring(i).SetVisible(false);
      t.Waring(i).SetLoops(3);
    }
    for (int i : s.lamps) t.Waring(i).SetVisible(true);

    VosSet& settings = g.c.forms.VosSet();
    settings.Show();
    ASSERT_TRUE(g.ui.Click(settings.Command2(3)));

    const bool blue = s.fromAlt == 0;
    EXPECT_EQ(g.c.layout.g_bAltTableColour, blue ? -1 : 0);
    const PictureBox& box = s.scale == 1.0f ? (blue ? t.Pic3 : t.Pic5) : (blue ? t.Pic4 : t.Pic2);
    EXPECT_EQ(t.Pic1.GetPicture(), box.GetPicture());
    const Control* back = nullptr;
    for (Control* c : t.Children().FrontToBack())
      if (c->Windowed()) back = c;
    EXPECT_EQ(back, &t.Pic1) << "at the back";
    EXPECT_EQ(settings.Command2(3).GetPicture().resourceId, blue ? 177 : 176);
    for (auto [i, id] : k.expect.speak) {
      const Picture& p = t.Speak(i).GetPicture();
      if (id == -1)
        EXPECT_EQ(p.designName, u"sentinel") << i;
      else if (id == 0)
        EXPECT_TRUE(p.IsNothing()) << i;
      else
        EXPECT_EQ(p.resourceId, id) << i;
    }
    for (auto [i, id] : k.expect.lamps) {
      ucAniGIF& lamp = t.Waring(i);
      EXPECT_TRUE(lamp.Visible()) << i;
      if (id == -1) {
        EXPECT_EQ(lamp.Loops(), 3) << i;
        continue;
      }
      std::span<const uint8_t> bytes = g.c.desktop.resources.Data(u"GIF", id);
      EXPECT_EQ(lamp.Animation(), std::vector<uint8_t>(bytes.begin(), bytes.end())) << i;
      EXPECT_EQ(lamp.Loops(), 0) << i;
      EXPECT_TRUE(test::GameTable::InFront(lamp) || i == 0) << i;
    }
    EXPECT_EQ(g.c.game.g_iSpeakPicIndex, k.expect.index);
  }
}

}  // namespace
}  // namespace qv
