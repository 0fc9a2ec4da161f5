#include <gtest/gtest.h>

#include "game/table_fixture.h"
#include "platform/os/process.h"
#include "platform/os/window_directory.h"
#include "table/interaction/hand_cards.h"

namespace qv {
namespace {

using test::GameTable;
using test::kSmall;

constexpr int32_t kRejected = -1;

TEST(ShowCardPicture, TheCodeNamesThePictureOfEachScaleOrIsRejected) {
  struct Case {
    const char* label;
    int16_t code;
    int32_t full, small;  // resource ids, or kRejected
  } cases[] = {
      {"3 of diamonds", 3, 3, 303},
      {"2 of diamonds", 15, 15, 302},
      {"small joker", 16, 16, 353},
      {"big joker", 17, 17, 354},
      {"card back", 18, 18, 18},
      {"3 of clubs", 19, 19, 316},
      {"K of hearts", 45, 45, 300 + 26 + 13},
      {"A of spades", 62, 62, 340},
      {"2 of spades", 63, 63, 341},
      {"rank 0 of row 0", 0, kRejected, kRejected},
      {"row 2 below 3", 32, kRejected, kRejected},
      {"row 3 below 3", 50, kRejected, kRejected},
      {"past the table, passing the test", 67, kRejected, kRejected},
      {"past the test", 128, kRejected, kRejected},
      {"-1", -1, kRejected, kRejected},
      {"-15", -15, kRejected, kRejected},
      {"-16, passing the test", -16, kRejected, kRejected},
      {"a rank of 200", 200, kRejected, kRejected},
  };
  for (float scale : {1.0f, kSmall}) {
    for (const Case& k : cases) {
      GameTable g(scale);
      Image& image = g.Table().cardImage1(4);
      image.SetPicture(Picture::FromDesign(u"before", 80, 108));
      ShowCardPicture(g.c, 1, 4, k.code);
      const int32_t id = scale == 1.0f ? k.full : k.small;
      if (id == kRejected) {
        EXPECT_EQ(image.GetPicture().designName, u"before") << k.label << " at " << scale;
        EXPECT_EQ(g.Table().WindowState(), vbMinimized) << k.label;
        ASSERT_EQ(g.LobbyGot().size(), 1u) << k.label;
        EXPECT_EQ(g.LobbyGot()[0].wParam, SC_RESTORE) << k.label;
      } else {
        EXPECT_EQ(image.GetPicture().resourceId, id) << k.label << " at " << scale;
        EXPECT_NE(g.Table().WindowState(), vbMinimized) << k.label;
        EXPECT_TRUE(g.LobbyGot().empty()) << k.label;
      }
    }
  }
}

TEST(ShowCardPicture, ARejectedCodeEndsTheProgramWhenTheLobbyIsGone) {
  GameTable g;
  g.lobbyDir->Remove(g.lobby);
  EXPECT_THROW(ShowCardPicture(g.c, 0, 0, 32), ProcessEnded);
}

TEST(ShowCardPicture, SeatsAndSlotsWithoutAnImageChangeNothing) {
  struct Case {
    const char* label;
    int16_t seat, slot;
  } cases[] = {{"seat 3", 3, 0}, {"seat 5", 5, 2}, {"seat -1", -1, 0}, {"slot 27", 0, 27}, {"slot -1", 2, -1}};
  for (const Case& k : cases) {
    GameTable g;
    ShowCardPicture(g.c, k.seat, k.slot, 19);
    EXPECT_NE(g.Table().WindowState(), vbMinimized) << k.label;
    EXPECT_TRUE(g.LobbyGot().empty()) << k.label;
    for (int i = 0; i < 27; ++i) {
      EXPECT_NE(g.Table().cardImage0(i).GetPicture().resourceId, 19) << k.label;
      EXPECT_NE(g.Table().cardImage2(i).GetPicture().resourceId, 19) << k.label;
    }
  }
}

}  // namespace
}  // namespace qv
