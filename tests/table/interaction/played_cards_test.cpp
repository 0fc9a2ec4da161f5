#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/table_fixture.h"
#include "table/interaction/hand_cards.h"
#include "table/interaction/played_cards.h"

namespace qv {
namespace {

using test::GameTable;
using test::kSmall;

// A play of n cards of `seat` laid out as the play display lays it: hidden,
// sized, 24 design pixels off its row. Returns the images' final places.
struct Row {
  std::vector<Image*> cards;
  std::vector<double> left;
  float top = 0;
};
Row LayOut(GameTable& g, int seat, int n, int first = 0) {
  MainForm& t = g.Table();
  const double sx = g.c.layout.g_dScaleX, sy = g.c.layout.g_dScaleY;
  SeatRecord& rec = g.c.game.custom[seat];
  Row row;
  row.top = rec.playTop;
  const double w = (seat == 2 ? t.cardImage2(0) : t.cardImage1(0)).Width();
  const double spread = 0.11 * n + 0.39;
  for (int j = 0; j < n; ++j) {
    double left = 0;
    Image* image = nullptr;
    if (seat == 0) {
      image = &t.cardImage0(j + 3);
      g.c.game.g_aPlayCards[j] = CardEntry{MakeCardCode(8, 5), static_cast<int16_t>(j + 3)};
      left = rec.playLeft - spread * 90 * sx + 0.22 * w * j;
    } else {
      image = &(seat == 1 ? t.cardImage1 : t.cardImage2)(first + j);
      rec.cards[first + j].slot = static_cast<int16_t>(first + j);
      left = seat == 1 ? rec.playLeft + 40 * sx - spread * 80 * sx + 0.22 * w * j
                       : rec.playLeft - 90 * sx - spread * 80 * sx + 0.22 * w * j;
    }
    image->SetVisible(false);
    image->Move(static_cast<float>(seat == 1 ? left - 24 * sx : left + 24 * sx), static_cast<float>(rec.playTop + 24 * sy),
                static_cast<float>(80 * sx), static_cast<float>(108 * sy));
    row.cards.push_back(image);
    row.left.push_back(left);
  }
  if (seat > 0) g.c.game.g_aRevealCount[seat - 1] = static_cast<int16_t>(first);
  return row;
}

TEST(AnimatePlayedCards, StepsAndWaitsByTheSizeOfThePlay) {
  struct Case {
    int n;
    float step;
    int waits;
  } cases[] = {{1, 8, 3}, {2, 8, 4}, {5, 8, 7}, {6, 12, 7}, {12, 12, 13}, {20, 12, 21}};
  for (int seat : {0, 1, 2}) {
    for (const Case& k : cases) {
      if (seat == 0 && k.n > 20) continue;
      GameTable g;
      g.NewHand();
      Row row = LayOut(g, seat, k.n, seat == 2 ? 4 : 0);
      // The first wait comes right after the first step.
      float firstTop = 0;
      bool firstVisible = false;
      g.c.loop.Post([&] {
        firstTop = row.cards[0]->Top();
        firstVisible = row.cards[0]->Visible();
      });
      const int64_t start = g.c.loop.NowMicros();
      AnimatePlayedCards(g.c, static_cast<int16_t>(k.n), static_cast<int16_t>(seat));
      EXPECT_EQ((g.c.loop.NowMicros() - start) / 1000, k.waits) << "seat " << seat << ", " << k.n << " cards";
      EXPECT_FLOAT_EQ(firstTop, row.top + 24 - k.step) << seat << " " << k.n;
      EXPECT_TRUE(firstVisible) << "shown with its first step";
      for (int j = 0; j < k.n; ++j) {
        EXPECT_FLOAT_EQ(row.cards[j]->Top(), row.top) << seat << " " << k.n << " card " << j;
        EXPECT_FLOAT_EQ(row.cards[j]->Left(), static_cast<float>(row.left[j])) << seat << " " << k.n << " card " << j;
        EXPECT_TRUE(row.cards[j]->Visible());
      }
    }
  }
}

TEST(AnimatePlayedCards, CardsEndOnTheirRowsAtTheSmallScaleInWholePixelSizes) {
  for (int seat : {0, 1, 2}) {
    GameTable g(kSmall);
    g.NewHand();
    Row row = LayOut(g, seat, 7);
    AnimatePlayedCards(g.c, 7, static_cast<int16_t>(seat));
    for (int j = 0; j < 7; ++j) {
      EXPECT_FLOAT_EQ(row.cards[j]->Top(), row.top) << seat << " " << j;
      EXPECT_FLOAT_EQ(row.cards[j]->Left(), static_cast<float>(row.left[j])) << seat << " " << j;
      EXPECT_FLOAT_EQ(row.cards[j]->Width(), 62) << "62.5 to the even whole number";
      EXPECT_FLOAT_EQ(row.cards[j]->Height(), 84);
    }
  }
}

TEST(AnimatePlayedCards, CardsAlreadyInPlaceCostNothing) {
  GameTable g;
  g.NewHand();
  Row row = LayOut(g, 0, 4);
  for (Image* x : row.cards) {
    x->SetTop(row.top);
    x->SetLeft(100);
  }
  const int64_t start = g.c.loop.NowMicros();
  AnimatePlayedCards(g.c, 4, 0);
  EXPECT_EQ(g.c.loop.NowMicros(), start) << "no wait";
  for (Image* x : row.cards) {
    EXPECT_FLOAT_EQ(x->Left(), 100);
    EXPECT_FALSE(x->Visible()) << "not shown again";
    EXPECT_FLOAT_EQ(x->Width(), 80);
  }
}

TEST(AnimatePlayedCards, PlaysThatDoNotFitMoveNothingPastTheTables) {
  struct Case {
    const char* label;
    int16_t seat, count, first;
    int moved;  // cards that reach the row
  } cases[] = {
      {"seat 5", 5, 3, 0, 0},
      {"seat -1", -1, 3, 0, 0},
      {"a left play running past entry 26", 1, 6, 24, 3},
      {"a first entry past the seat", 2, 3, 30, 0},
      {"an own play of 25 cards", 0, 25, 0, 20},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    const int seat = k.seat >= 0 && k.seat <= 2 ? k.seat : 1;
    const int laid = std::min<int>(k.count, seat == 0 ? 20 : std::max(0, 27 - k.first));
    Row row = LayOut(g, seat, laid, std::min<int>(k.first, 26));
    if (seat > 0) g.c.game.g_aRevealCount[seat - 1] = k.first;
    AnimatePlayedCards(g.c, k.count, k.seat);
    int moved = 0;
    for (Image* x : row.cards) moved += x->Top() == row.top;
    EXPECT_EQ(moved, k.moved) << k.label;
  }
}

// The previous-plays button and the restore 3 seconds later.
struct PlaysOnTable : GameTable {
  PlaysOnTable() {
    NewHand();
    c.game.g_bGameRunning = -1;
    c.interaction.g_bPlaysShown = -1;
    MainForm& t = Table();
    // Each seat: a previous play on images 0-1 (hidden), the current one on 2-4.
    for (int s = 0; s < 3; ++s) {
      auto& now = c.interaction.g_aShownCards[s];
      auto& before = c.interaction.g_aShownCardsB[s];
      for (int j = 0; j < 2; ++j) before[j] = static_cast<int16_t>(j);
      before[20] = 2;
      for (int j = 0; j < 3; ++j) {
        now[j] = static_cast<int16_t>(2 + j);
        Card(s, 2 + j).SetVisible(true);
      }
      now[20] = 3;
    }
    t.imgDravikkuang(1).SetVisible(true);
  }
  Image& Card(int seat, int i) { return (*SeatCardImages(Table(), seat))(i); }
  // Which of images 0-4 of the seat are shown: "pp..." for the previous play.
  std::string Shown(int seat) {
    std::string out;
    for (int i = 0; i < 5; ++i) out += Card(seat, i).Visible() ? (i < 2 ? 'p' : 'c') : '.';
    return out;
  }
};

TEST(PreviousPlays, ShownForThreeSecondsThenTheCurrentPlaysReturn) {
  PlaysOnTable g;
  MainForm& t = g.Table();
  ShowPreviousPlays(g.c);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(g.Shown(s), "pp...") << s;
    EXPECT_EQ(g.c.interaction.g_aPrevShownCards[s][20], 2);
  }
  EXPECT_FALSE(t.imgDravikkuang(1).Visible());
  EXPECT_EQ(g.c.interaction.g_bPlaysShown, 0);
  EXPECT_TRUE(t.Timerformer.Enabled());
  // A second press during the display does nothing.
  g.Card(1, 0).SetVisible(false);
  ShowPreviousPlays(g.c);
  EXPECT_EQ(g.Shown(1), ".p...");
  g.Card(1, 0).SetVisible(true);

  g.c.loop.RunFor(2990);
  EXPECT_EQ(g.Shown(2), "pp...") << "still on display";
  g.c.loop.RunFor(20);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(g.Shown(s), "..ccc") << s;
    EXPECT_EQ(g.c.interaction.g_aPrevShownCards[s][20], 0);
  }
  EXPECT_TRUE(GameTable::InFront(g.Card(2, 4))) << "each brought to the front";
  EXPECT_FALSE(t.Timerformer.Enabled());
  EXPECT_EQ(g.c.interaction.g_bPlaysShown, -1);
  EXPECT_FALSE(t.imgDravikkuang(1).Visible()) << "the frames stay hidden";
}

TEST(PreviousPlays, TheOwnPlayStaysHiddenDuringTheOwnTurn) {
  PlaysOnTable g;
  MainForm& t = g.Table();
  ShowPreviousPlays(g.c);
  t.Operation(0).SetVisible(true);  // the turn came meanwhile
  g.c.loop.RunFor(3010);
  EXPECT_EQ(g.Shown(0), ".....");
  EXPECT_EQ(g.Shown(1), "..ccc");
  EXPECT_EQ(g.Shown(2), "..ccc");
  EXPECT_TRUE(GameTable::InFront(t.Operation(0)));
}

TEST(PreviousPlays, NothingWithoutAGameOrWhileTheCurrentPlaysAreAway) {
  for (int which : {0, 1}) {
    PlaysOnTable g;
    if (which == 0) g.c.game.g_bGameRunning = 0;
    if (which == 1) g.c.interaction.g_bPlaysShown = 0;
    ShowPreviousPlays(g.c);
    EXPECT_EQ(g.Shown(1), "..ccc") << which;
    EXPECT_FALSE(g.Table().Timerformer.Enabled()) << which;
  }
}

// A pass and the next play of another seat retire its play the same way; a
// list names at most 20 slots, and only slots 0-25 leave (26 is a loaded
// image that a play list never hides).
TEST(RetireSeatPlay, ThePlayBecomesThePreviousOneWithinTheListsRoom) {
  PlaysOnTable g;
  MainForm& t = g.Table();
  auto& now = g.c.interaction.g_aShownCards[2];
  auto& before = g.c.interaction.g_aShownCardsB[2];
  for (int i = 0; i < 2; ++i) g.Card(2, i).SetVisible(true);
  now[3] = 26, now[4] = -1, now[20] = 5;
  g.Card(2, 26).SetVisible(true);
  for (int f = 0; f < 4; ++f) t.imgDravikkuang(f).SetVisible(true);
  g.c.interaction.g_aSeatSlots6[2] = {1, 3, 4, -1, 0, 9};  // nine frames claimed: five looked at

  RetireSeatPlay(g.c, 2);
  EXPECT_EQ(g.Shown(2), ".....") << "the previous play and the latest one leave";
  EXPECT_TRUE(g.Card(2, 26).Visible()) << "slot 26 is outside a play list";
  EXPECT_EQ(std::vector<int16_t>(before.begin(), before.begin() + 5), (std::vector<int16_t>{2, 3, 4, 0, 0}))
      << "slots that hide nothing do not move";
  EXPECT_EQ(before[20], 5);
  EXPECT_EQ(now[20], 5) << "the caller writes the latest list's next count";
  std::string frames;
  for (int f = 0; f < 4; ++f) frames += t.imgDravikkuang(f).Visible() ? 'f' : '.';
  EXPECT_EQ(frames, "..f.");
  EXPECT_EQ(g.Shown(1), "..ccc") << "another seat's play stays";

  now[20] = 300, now[0] = 5, now[19] = 6;
  g.Card(2, 5).SetVisible(true);
  g.Card(2, 6).SetVisible(true);
  RetireSeatPlay(g.c, 2);
  EXPECT_FALSE(g.Card(2, 5).Visible() || g.Card(2, 6).Visible()) << "a count beyond the list: its 20 slots";
  EXPECT_EQ(before[20], 300);

  for (int seat : {-1, 3}) EXPECT_NO_THROW(RetireSeatPlay(g.c, seat)) << seat;
}

}  // namespace
}  // namespace qv
