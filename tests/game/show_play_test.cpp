#include "game/show_play.h"

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <string>
#include <vector>

#include "core/leave.h"
#include "core/main_tick.h"
#include "dispatch/dispatcher.h"
#include "game/deal.h"
#include "platform/loop/timer.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/table_fixture.h"
#include "tests/game/seat_flags.h"

namespace qv {
namespace {

using test::Card;
using test::GameTable;
using test::kSmall;
using test::Wild;

// The own seat is flag 2: flag 4 sits on the left, flag 1 on the right.
using test::kOwn, test::kLeft, test::kRight;

struct Played {
  uint8_t seat = kLeft;
  int16_t type = HAND_SINGLE;
  std::vector<CardCode> cards{Card(9, 1, 1)};
  std::vector<CardCode> draws{};
};

Frame PlayFrame(const Played& p) {
  Frame f = NewFrame(MSG_PLAY, p.seat);
  f[11] = kRight;  // the turn goes on to another seat
  f[17] = static_cast<uint8_t>(p.cards.size());
  f[18] = static_cast<uint8_t>(p.type);
  for (size_t j = 0; j < p.cards.size(); ++j) FramePutU32LE(f, 20 + 4 * static_cast<int>(j), static_cast<uint32_t>(p.cards[j]));
  if (!p.draws.empty()) {
    f[8] = 1;
    f[100] = static_cast<uint8_t>(p.draws.size());
    for (size_t i = 0; i < p.draws.size(); ++i) FramePutU32LE(f, 101 + 4 * static_cast<int>(i), static_cast<uint32_t>(p.draws[i]));
  }
  return f;
}

// A table after a deal of 17 cards.
struct ShowTable : GameTable {
  explicit ShowTable(float scale = 1.0f) : GameTable(scale) {
    NewHand();
    c.game.custom[0].seatFlag = kOwn;
    Frame deal = NewFrame(MSG_DEAL);
    deal[15] = 17;
    for (int j = 0; j < 17; ++j) FramePutU32LE(deal, 16 + 4 * j, static_cast<uint32_t>(Card(3 + j % 13, 1, j + 1)));
    DealCards(c, test::DecodedDeal(deal));
    c.sound.played.clear();
  }
  void Show(const Played& p) {
    Frame f = PlayFrame(p);
    DispatchFrame(c, f);
  }
  Image& Shown(int seat, int j) {
    const int16_t slot = c.interaction.g_aShownCards[seat][j];
    return seat == 1 ? Table().cardImage1(slot) : Table().cardImage2(slot);
  }
};

TEST(ShowPlay, SoundsOfTheOtherSeats) {
  const std::u16string voice = u"/app\\..\\common\\quonvale\\", poker = u"/app\\..\\common\\pk\\";
  struct Case {
    const char* label;
    Played play;
    int16_t soundOn, voiceOn;
    std::vector<std::u16string> sounds;
    bool bomb;
  } cases[] = {
      {"a straight", {kLeft, HAND_STRAIGHT, {Card(5), Card(6), Card(7)}}, -1, -1, {voice + u"shunzi.wav"}, false},
      {"a pair chain", {kRight, HAND_PAIR_CHAIN, {Card(5), Card(5, 2), Card(6), Card(6, 2), Card(7), Card(7, 2)}}, -1, 0,
       {voice + u"liandui.wav"}, false},
      {"a straight with sounds off", {kLeft, HAND_STRAIGHT, {Card(5), Card(6), Card(7)}}, 0, -1, {}, false},
      {"a single", {kLeft, HAND_SINGLE, {Card(9)}}, -1, 0, {poker + u"sys070.wav"}, false},
      {"a triple", {kRight, HAND_TRIPLE, {Card(9), Card(9, 2), Card(9, 4)}}, -1, -1, {poker + u"sys070.wav"}, false},
      {"a bomb", {kLeft, HAND_BOMB, {Card(9), Card(9, 2), Card(9, 4), Card(9, 8)}}, 0, -1, {voice + u"zhadan.wav"}, true},
      {"a bomb with voices off", {kLeft, HAND_BOMB, {Card(9), Card(9, 2), Card(9, 4), Card(9, 8)}}, -1, 0, {}, false},
      {"two 4s", {kLeft, HAND_PAIR_OF_FOURS, {Card(4), Card(4, 2)}}, -1, -1, {}, false},
      {"the own seat's single", {kOwn, HAND_SINGLE, {Card(9)}}, -1, -1, {}, false},
  };
  for (const Case& k : cases) {
    ShowTable g;
    g.c.sound.g_bSoundOn = k.soundOn;
    g.c.sound.g_bVoiceOn = k.voiceOn;
    g.Show(k.play);
    EXPECT_EQ(g.c.sound.played, k.sounds) << k.label;
    EXPECT_EQ(g.Table().bombPlayer.HasAnimation(), k.bomb) << k.label;
    EXPECT_EQ(g.Table().bombPlayer.Visible(), k.bomb) << k.label;
  }
}

TEST(ShowPlay, TheBombAnimationComesEightyMillisecondsBeforeItsSound) {
  ShowTable g;
  ucAniGIF& bomb = g.Table().bombPlayer;
  std::vector<std::pair<int64_t, bool>> silentWhileLoaded;
  const int64_t start = g.c.loop.NowMicros();
  Timer sampler(g.c.loop, 10);
  sampler.onTimer = [&] {
    if (bomb.HasAnimation()) silentWhileLoaded.emplace_back((g.c.loop.NowMicros() - start) / 1000, g.c.sound.played.empty() && !bomb.Visible());
  };
  g.Show({kRight, HAND_BOMB, {Card(9), Card(9, 2), Card(9, 4), Card(9, 8)}});
  EXPECT_EQ((g.c.loop.NowMicros() - start) / 1000, 80) << "no slide for a bomb";
  ASSERT_GE(silentWhileLoaded.size(), 7u);
  for (auto [at, silent] : silentWhileLoaded) EXPECT_TRUE(silent) << at;
  EXPECT_EQ(g.c.sound.played.size(), 1u);
  EXPECT_TRUE(bomb.Visible());
}

TEST(ShowPlay, SpeechPicturesOnBothTableColours) {
  struct Case {
    const char* label;
    uint8_t seat;
    int16_t type;
    int16_t altColour;
    float rnd;
    int32_t picture;  // 0: none
  } cases[] = {
      {"left bomb", kLeft, HAND_BOMB, 0, 0.3f, 860},
      {"left bomb, other half", kLeft, HAND_BOMB, 0, 0.7f, 861},
      {"right pair of 4s", kRight, HAND_PAIR_OF_FOURS, 0, 0.1f, 864},
      {"left triple of 4s", kLeft, HAND_TRIPLE_OF_FOURS, 0, 0.9f, 862},
      {"right bomb, second colour", kRight, HAND_BOMB, -1, 0.99f, 873},
      {"right triple of 4s, second colour", kRight, HAND_TRIPLE_OF_FOURS, -1, 0.5f, 874},
      {"a triple has none", kLeft, HAND_TRIPLE, 0, 0.5f, 0},
  };
  for (const Case& k : cases) {
    ShowTable g;
    g.c.layout.g_bAltTableColour = k.altColour;
    g.c.process.SetRandomSource([&] { return k.rnd; });
    std::vector<CardCode> cards(k.type == HAND_PAIR_OF_FOURS ? 2 : k.type == HAND_TRIPLE_OF_FOURS || k.type == HAND_TRIPLE ? 3 : 4, Card(4));
    g.Show({k.seat, k.type, cards});
    const int s = k.seat == kLeft ? 1 : 2;
    Image& speak = g.Table().Speak(s);
    EXPECT_EQ(speak.Visible(), k.picture != 0) << k.label;
    if (k.picture) {
      EXPECT_EQ(speak.GetPicture().resourceId, k.picture) << k.label;
      EXPECT_EQ(g.c.game.g_iSpeakPicIndex, k.picture - 860) << k.label;
    }
    EXPECT_EQ(g.c.sched.g_iSpeakSeat, s);
    EXPECT_TRUE(g.c.sched.g_aTaskEnabled[TASK_BUBBLE]);
  }
  // A later play of the other seat hides the speech picture.
  ShowTable g;
  g.Show({kRight, HAND_BOMB, {Card(9), Card(9, 2), Card(9, 4), Card(9, 8)}});
  ASSERT_TRUE(g.Table().Speak(2).Visible());
  g.Show({kLeft, HAND_SINGLE, {Card(5)}});
  EXPECT_FALSE(g.Table().Speak(2).Visible());
  EXPECT_EQ(g.c.sched.g_iSpeakSeat, 1);
}

TEST(ShowPlay, PlacementOfTheLeftAndRightSeatsAtBothScales) {
  struct Case {
    const char* label;
    uint8_t seat;
    int16_t type;
    int n;
    double left0;  // design units: Left of card 0 at rest
  } cases[] = {
      // A slide moves the left seat's cards right and the right seat's left by 24.
      {"left single, slid", kLeft, HAND_SINGLE, 1, 220 + 40 - 0.50 * 80 - 24 + 24},
      {"left triple, slid", kLeft, HAND_TRIPLE, 3, 220 + 40 - 0.72 * 80 - 24 + 24},
      {"left bomb: 48 left of a slid play", kLeft, HAND_BOMB, 4, 220 + 40 - 0.83 * 80 - 24 - 24},
      {"right pair, slid", kRight, HAND_PAIR, 2, 800 - 90 - 0.61 * 80 + 24 - 24},
      {"right bomb", kRight, HAND_BOMB, 4, 800 - 90 - 0.83 * 80 + 24 - 24},
  };
  for (float scale : {1.0f, kSmall}) {
    for (const Case& k : cases) {
      ShowTable g(scale);
      g.c.sound.g_bVoiceOn = 0;
      std::vector<CardCode> cards;
      for (int j = 0; j < k.n; ++j) cards.push_back(Card(9, 1 << j, 40 + j));
      g.Show({k.seat, k.type, cards});
      const int s = k.seat == kLeft ? 1 : 2;
      const double anchor = (s == 1 ? 220 : 800);
      const double rounded = s == 1 ? g.c.game.custom[1].playLeft : g.c.game.custom[2].playLeft;
      const double first = rounded + (k.left0 - anchor) * scale;
      for (int j = 0; j < k.n; ++j) {
        Image& card = g.Shown(s, j);
        EXPECT_NEAR(card.Left(), first + j * 0.22 * 80 * scale, 1e-3) << k.label << " at " << scale << " card " << j;
        EXPECT_FLOAT_EQ(card.Top(), g.c.game.custom[s].playTop) << k.label;
        // A slid card takes the first card's size in whole pixels (62 x 84
        // on the small table).
        const bool slid = k.type <= HAND_TRIPLE;
        EXPECT_FLOAT_EQ(card.Width(), slid ? std::nearbyint(80 * scale) : 80 * scale) << k.label;
        EXPECT_FLOAT_EQ(card.Height(), slid ? std::nearbyint(108 * scale) : 108 * scale) << k.label;
        EXPECT_TRUE(card.Visible());
      }
      EXPECT_EQ(g.c.game.custom[s].cardCount, 17 - k.n);
      EXPECT_EQ(g.c.game.g_aRevealCount[s - 1], k.n);
      EXPECT_EQ(g.c.interaction.g_aShownCards[s][20], k.n);
    }
  }
}

TEST(ShowPlay, AWildCardStandsForItsRankAndShowsItsFace) {
  ShowTable g;
  const CardCode wild = static_cast<CardCode>(static_cast<uint32_t>(Wild(9, SUIT_SPADE, 70)) | (7u << 4));
  g.Show({kLeft, HAND_STRAIGHT, {Card(5), Card(6, 2), wild}});
  EXPECT_EQ(g.c.game.g_vLastPlayType, HAND_STRAIGHT);
  EXPECT_EQ(g.c.game.g_iLastPlayCount, 3);
  EXPECT_EQ(g.c.game.g_aLastPlayRanks[2], 7);
  EXPECT_EQ(g.Shown(1, 2).GetPicture().resourceId, 3 * 16 + 9) << "its own face";
  MainForm& t = g.Table();
  EXPECT_TRUE(t.imgDravikkuang(0).Visible());
  EXPECT_FLOAT_EQ(t.imgDravikkuang(0).Left(), g.Shown(1, 2).Left());
  EXPECT_EQ(g.c.interaction.g_aSeatSlots6[1][5], 1);
  // A fifth wild card of the hand gets no frame.
  g.c.interaction.g_aSeatSlots6[0][5] = 2;
  g.c.interaction.g_aSeatSlots6[2][5] = 1;
  const CardCode wild2 = static_cast<CardCode>(static_cast<uint32_t>(Wild(9, SUIT_CLUB, 71)) | (9u << 4));
  g.Show({kLeft, HAND_SINGLE, {wild2}});
  EXPECT_EQ(g.c.interaction.g_aSeatSlots6[1][5], 1) << "no frame, no count";
  EXPECT_EQ(g.c.interaction.g_aSeatSlots6[1][1], 4) << "the frame number is kept";
  EXPECT_FALSE(t.imgDravikkuang(0).Visible()) << "the seat's older play went with its frame";
}

TEST(ShowPlay, WildCardFramesAreHandedOutAcrossTheSeats) {
  // Frames 0 to 3 per hand, in the order wild cards are shown by any seat.
  struct Case {
    const char* label;
    uint8_t seat;
    int16_t ownGiven, otherGiven;  // frames the own seat and the third seat gave out
    int frame;                     // the frame shown, -1 none
  } cases[] = {
      {"the left seat's, the first of the hand", kLeft, 0, 0, 0},
      {"the left seat's, after three", kLeft, 2, 1, 3},
      {"the right seat's, the fourth frame", kRight, 1, 2, 3},
      {"the right seat's fifth wild card of the hand", kRight, 2, 2, -1},
  };
  for (const Case& k : cases) {
    ShowTable g;
    const int s = k.seat == kLeft ? 1 : 2;
    g.c.interaction.g_aSeatSlots6[0][5] = k.ownGiven;
    g.c.interaction.g_aSeatSlots6[3 - s][5] = k.otherGiven;
    const CardCode wild = static_cast<CardCode>(static_cast<uint32_t>(Wild(9, SUIT_SPADE, 70)) | (7u << 4));
    g.Show({k.seat, HAND_SINGLE, {wild}});
    MainForm& t = g.Table();
    for (int f = 0; f < 4; ++f) EXPECT_EQ(t.imgDravikkuang(f).Visible(), f == k.frame) << k.label << " frame " << f;
    if (k.frame >= 0) {
      EXPECT_FLOAT_EQ(t.imgDravikkuang(k.frame).Left(), g.Shown(s, 0).Left()) << k.label;
      EXPECT_FLOAT_EQ(t.imgDravikkuang(k.frame).Top(), g.Shown(s, 0).Top()) << k.label;
    }
    EXPECT_EQ(g.c.interaction.g_aSeatSlots6[s][5], k.frame >= 0 ? 1 : 0) << k.label;
    EXPECT_EQ(g.c.interaction.g_aSeatSlots6[s][0], k.ownGiven + k.otherGiven) << k.label << ": the number is kept";
  }
}

TEST(ShowPlay, TheFanForEachCount) {
  struct Case {
    int16_t left;  // cards left after a single
    int32_t leftFan, rightFan;
    bool flat;
  } cases[] = {
      {12, 360, 359, false}, {11, 363, 362, false}, {8, 363, 362, false}, {7, 366, 365, false},
      {6, 444, 448, false},  {3, 441, 445, false},  {2, 369, 368, false}, {1, 357, 356, true},
      {0, 0, 0, false},
  };
  for (const Case& k : cases) {
    for (uint8_t seat : {kLeft, kRight}) {
      ShowTable g;
      const int s = seat == kLeft ? 1 : 2;
      g.c.game.custom[s].cardCount = static_cast<int16_t>(k.left + 1);
      const float topBefore = g.Table().shanImage(s - 1).Top();
      g.Show({seat, HAND_SINGLE, {Card(9)}});
      Image& fan = g.Table().shanImage(s - 1);
      if (k.left == 0) {
        EXPECT_FALSE(fan.Visible());
        EXPECT_EQ(g.c.game.g_iLastPlaySeat, s);
        continue;
      }
      EXPECT_TRUE(fan.Visible()) << k.left;
      EXPECT_EQ(fan.GetPicture().resourceId, s == 1 ? k.leftFan : k.rightFan) << k.left << " seat " << s;
      EXPECT_FLOAT_EQ(fan.Top(), k.flat ? 320 : topBefore) << k.left;
      EXPECT_EQ(g.c.game.g_iLastPlaySeat, -1);
    }
  }
  // The small picture set.
  ShowTable small(kSmall);
  small.c.game.custom[1].cardCount = 3;
  small.Show({kLeft, HAND_SINGLE, {Card(9)}});
  EXPECT_EQ(small.Table().shanImage(0).GetPicture().resourceId, 389);
}

TEST(ShowPlay, TheOwnSeatTakesCards) {
  ShowTable g;
  MainForm& t = g.Table();
  g.c.game.g_vLastPlayType = HAND_PAIR;
  const float first = t.cardImage0(0).Left();
  g.Show({kOwn, HAND_SINGLE, {Card(9)}, {Card(RANK_K, SUIT_CLUB, 90), Card(RANK_3, SUIT_HEART, 91)}});
  const SeatRecord& own = g.c.game.custom[0];
  ASSERT_EQ(own.cardCount, 19);
  EXPECT_EQ(own.cards[17].slot, 17);
  EXPECT_EQ(own.cards[18].slot, 18);
  EXPECT_EQ(g.c.game.g_iNextCardImage, 19);
  // The taken cards join the hand in rank order; the sort lowers every card.
  int taken = 0;
  for (int j = 0; j < 19; ++j) {
    const CardCode code = own.cards[j].code;
    taken += code == Card(RANK_K, SUIT_CLUB, 90) || code == Card(RANK_3, SUIT_HEART, 91);
    if (j > 0) {
      EXPECT_LE(RankOrder(CardRankOf(code)), RankOrder(CardRankOf(own.cards[j - 1].code))) << j;
    }
    EXPECT_EQ(t.cardImage0(own.cards[j].slot).GetPicture().resourceId, CardPicCode(code)) << j;
    EXPECT_FLOAT_EQ(t.cardImage0(own.cards[j].slot).Top(), 565) << j;
  }
  EXPECT_EQ(taken, 2);
  for (int j = 1; j < 19; ++j) EXPECT_NEAR(t.cardImage0(own.cards[j].slot).Left(), first + 19.8 * j, 1e-3) << j;
  EXPECT_EQ(g.c.game.g_vLastPlayType, HAND_PAIR) << "the own play leaves the play to beat";
  EXPECT_TRUE(g.c.sound.played.empty());
  // Another seat's taken cards only grow its count, before the play is counted off.
  g.Show({kLeft, HAND_SINGLE, {Card(9)}, {Card(5), Card(6), Card(7)}});
  EXPECT_EQ(g.c.game.custom[1].cardCount, 17 + 3 - 1);
}

TEST(ShowPlay, PlaysBeyondTheRoomAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* label;
    std::function<Frame()> frame;
  } cases[] = {
      {"21 played cards", [] {
         Frame f = PlayFrame({kLeft, HAND_STRAIGHT, {Card(5)}});
         f[17] = 21;
         return f;
       }},
      {"43 taken cards", [] {
         Frame f = PlayFrame({kLeft, HAND_SINGLE, {Card(5)}});
         f[8] = 1, f[100] = 43;
         return f;
       }},
      {"own taken cards past 27", [] {
         return PlayFrame({kOwn, HAND_SINGLE, {Card(5)}, std::vector<CardCode>(11, Card(6))});
       }},
  };
  for (const Case& k : cases) {
    ShowTable g;
    g.c.game.g_vLastPlayType = HAND_PAIR;
    Frame f = k.frame();
    f[15] = 1;
    g.c.interaction.g_aShownCards[0][0] = 3;
    g.c.interaction.g_aShownCards[0][20] = 1;
    g.Table().cardImage0(3).SetVisible(true);
    EXPECT_THROW(DispatchFrame(g.c, f), ProcessEnded) << k.label;
    EXPECT_TRUE(g.Table().cardImage0(3).Visible()) << k.label << ": the new lead's hides did not run";
    EXPECT_EQ(g.c.game.custom[0].cardCount, 17);
    EXPECT_EQ(g.c.game.g_vLastPlayType, HAND_PAIR);
  }
  // Sixteen taken cards fit when the own seat holds eleven.
  ShowTable g;
  g.c.game.custom[0].cardCount = 11;
  g.c.game.g_iNextCardImage = 11;
  g.Show({kOwn, HAND_SINGLE, {Card(5)}, std::vector<CardCode>(16, Card(6, 2, 80))});
  EXPECT_EQ(g.c.game.custom[0].cardCount, 27);
}

TEST(ShowPlay, APlayReachingEntry26IsRecordedWholeAndCounted) {
  ShowTable g;
  g.c.game.g_aRevealCount[0] = 24;
  g.c.game.custom[1].cardCount = 6;
  g.Show({kLeft, HAND_STRAIGHT, {Card(5), Card(6), Card(7), Card(8)}});
  const GameState& gs = g.c.game;
  EXPECT_EQ(gs.g_iLastPlayCount, 4);
  EXPECT_EQ(gs.g_aLastPlayRanks[3], 8) << "all four ranks";
  EXPECT_EQ(gs.custom[1].cardCount, 2);
  EXPECT_EQ(gs.g_aRevealCount[0], 28);
  EXPECT_EQ(g.c.interaction.g_aShownCards[1][20], 2) << "entries 24 and 25 laid out";
  EXPECT_TRUE(g.Table().cardImage1(25).Visible());
  EXPECT_FALSE(g.Table().cardImage1(26).Visible());
  EXPECT_EQ(g.Table().shanImage(0).GetPicture().resourceId, 369) << "the fan follows the count";
}

TEST(ShowPlay, EntriesWithoutAPictureAreSkipped) {
  // A watcher that joins mid-hand: the reset left every slot at -1 and no
  // deal has come since.
  const CardCode wild = static_cast<CardCode>(static_cast<uint32_t>(Wild(9, SUIT_SPADE, 70)) | (7u << 4));
  struct Case {
    const char* label;
    Played play;
  } cases[] = {
      {"left single, slid", {kLeft, HAND_SINGLE, {Card(9)}}},
      {"right straight with a wild card", {kRight, HAND_STRAIGHT, {Card(5), Card(6, 2), wild}}},
      {"left bomb, not slid", {kLeft, HAND_BOMB, {Card(9), Card(9, 2), Card(9, 4), Card(9, 8)}}},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    g.c.game.custom[0].seatFlag = kOwn;
    Frame f = PlayFrame(k.play);
    ASSERT_NO_THROW(DispatchFrame(g.c, f)) << k.label;
    const int s = k.play.seat == kLeft ? 1 : 2;
    const int n = static_cast<int>(k.play.cards.size());
    EXPECT_EQ(g.c.game.g_vLastPlayType, k.play.type) << k.label << ": the play to beat is taken";
    EXPECT_EQ(g.c.game.g_iLastPlayCount, n) << k.label;
    EXPECT_EQ(g.c.game.g_aRevealCount[s - 1], n) << k.label;
    MainForm& t = g.Table();
    for (int i = 0; i < 27; ++i)
      EXPECT_FALSE((s == 1 ? t.cardImage1(i) : t.cardImage2(i)).Visible()) << k.label << " image " << i;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(t.imgDravikkuang(i).Visible()) << k.label;
  }
}

TEST(ShowPlay, LeavingDuringTheBombStopsTheDisplayAndTheTurn) {
  ShowTable g;
  Timer leave(g.c.loop, 40);
  leave.onTimer = [&] {
    leave.SetEnabled(false);
    g.c.core.g_bLeaving = -1;
    g.c.game.g_bTableCleared = 0;
    DisconnectTable(g.c);
    ResetHandState(g.c.game);
    ClearTable(g.c);
  };
  Frame f = PlayFrame({kLeft, HAND_BOMB, {Card(9), Card(9, 2), Card(9, 4), Card(9, 8)}});
  f[11] = kOwn;  // the turn would be the player's
  DispatchFrame(g.c, f);
  EXPECT_FALSE(leave.Enabled());
  EXPECT_EQ(g.c.interaction.g_bMyTurn, 0);
  EXPECT_FALSE(g.Table().Operation(0).Visible());
  EXPECT_FALSE(g.Table().bombPlayer.Visible());
  EXPECT_TRUE(g.c.sound.played.empty());
}

}  // namespace
}  // namespace qv
