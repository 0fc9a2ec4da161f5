#include "game/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/classify.h"
#include "platform/text/gbk.h"
#include "support/print.h"
#include "tests/game/card_fixtures.h"
#include "tests/support/frame_fields.h"

namespace qv {
namespace {

using test::Card;
using test::Wild;

void PutLE(Frame& f, int at, uint32_t v) { FramePutU32LE(f, at, v); }

// ---- Message 1 --------------------------------------------------------------

TEST(DealMessage, Fields) {
  struct Case {
    const char* label;
    void (*fill)(Frame&);
    void (*check)(const DealMessage&);
  } cases[] = {
      {"a normal deal: wild code big-endian, cards little-endian",
       [](Frame& f) {
         f[8] = 0x21, f[9] = 0x01, f[10] = 0x07, f[11] = 0x04;  // id 33, wild, rank 7, heart
         f[15] = 17;
         for (int j = 0; j < 17; ++j) PutLE(f, 16 + 4 * j, static_cast<uint32_t>(Card(3 + j % 13, 8, j + 1)));
         PutLE(f, 88, static_cast<uint32_t>(Card(RANK_SMALL_JOKER, 1, 53)));
         PutLE(f, 92, static_cast<uint32_t>(Card(RANK_2, 2, 52)));
         f[96] = 2;
         PutLE(f, 100, 0xAABBCCDD);
         f[116] = 1;
         f[268] = 0x78, f[269] = 0x56, f[270] = 0x34, f[271] = 0x12;
       },
       [](const DealMessage& d) {
         EXPECT_EQ(d.wildCode, MakeCardCode(SUIT_HEART, 7, CARD_KIND_WILD, 33));
         ASSERT_EQ(d.n, 17);
         EXPECT_EQ(d.ownCards[0], Card(3, 8, 1));
         EXPECT_EQ(d.ownCards[16], Card(3 + 16 % 13, 8, 17));
         EXPECT_EQ(d.bottomCards[0], Card(RANK_SMALL_JOKER, 1, 53));
         EXPECT_EQ(d.bottomCards[1], Card(RANK_2, 2, 52));
         EXPECT_EQ(d.extraCount, 2);
         EXPECT_EQ(d.feeTextOnly, 1);
         EXPECT_EQ(d.gameSerial, 0x12345678);
       }},
      {"card ids of 128 and more are cards",
       [](Frame& f) {
         f[8] = 0xC8, f[10] = 9, f[11] = 2;
         f[15] = 2;
         PutLE(f, 16, static_cast<uint32_t>(Card(5, 4, 200)));
         PutLE(f, 20, static_cast<uint32_t>(Card(RANK_BIG_JOKER, 1, 255)));
         PutLE(f, 88, static_cast<uint32_t>(Card(RANK_A, 8, 130)));
       },
       [](const DealMessage& d) {
         EXPECT_EQ(CardId(d.wildCode), 200);
         EXPECT_LT(d.wildCode, 0);
         EXPECT_EQ(CardRankOf(d.ownCards[0]), 5);
         EXPECT_EQ(CardId(d.ownCards[0]), 200);
         EXPECT_EQ(CardId(d.ownCards[1]), 255);
         EXPECT_EQ(CardPicCode(d.bottomCards[0]), 3 * 16 + RANK_A);
       }},
      {"a wild code of 0 stays 0", [](Frame& f) { f[15] = 0; }, [](const DealMessage& d) {
         EXPECT_EQ(d.wildCode, 0);
         EXPECT_EQ(d.n, 0);
       }},
      {"27 cards run on over the bottom cards and the fee text",
       [](Frame& f) {
         f[15] = 27;
         for (int j = 0; j < 27; ++j) PutLE(f, 16 + 4 * j, static_cast<uint32_t>(Card(4 + j % 11, 1, 60 + j)));
       },
       [](const DealMessage& d) {
         ASSERT_EQ(d.n, 27);
         EXPECT_EQ(d.ownCards[18], Card(4 + 18 % 11, 1, 78));  // read from byte 88
         EXPECT_EQ(d.bottomCards[0], d.ownCards[18]);
         EXPECT_EQ(d.ownCards[26], Card(4 + 26 % 11, 1, 86));  // bytes 120-123
       }},
      {"a fee text of 20 single-byte characters ends at byte 136",
       [](Frame& f) {
         for (int i = 117; i <= 136; ++i) f[i] = static_cast<uint8_t>('a' + (i - 117));
         f[137] = 'Z';
       },
       [](const DealMessage& d) { EXPECT_EQ(TextToUtf8(d.feeText), "abcdefghijklmnopqrst"); }},
      {"a two-byte character starting at byte 136 takes byte 137",
       [](Frame& f) {
         for (int i = 117; i < 136; ++i) f[i] = 'x';
         f[136] = 0xB7, f[137] = 0xD1;  // 费
         f[116] = 7;
       },
       [](const DealMessage& d) {
         EXPECT_EQ(d.feeText, std::u16string(19, u'x') + u"费");
         EXPECT_EQ(d.feeTextOnly, 7);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Frame f = NewFrame(MSG_DEAL);
    k.fill(f);
    DealMessage d;
    ASSERT_EQ(DecodeDeal(f, d), BodyFault::kNone);
    k.check(d);
  }
}

TEST(DealMessage, CountsThatDoNotFitAreRefused) {
  struct Case {
    uint8_t n, extras;
    BodyFault fault;
  } cases[] = {
      {27, 4, BodyFault::kNone},
      {28, 0, BodyFault::kTooManyOwnCards},
      {255, 0, BodyFault::kTooManyOwnCards},
      {17, 5, BodyFault::kTooManyExtras},
  };
  for (const Case& k : cases) {
    Frame f = NewFrame(MSG_DEAL);
    f[15] = k.n, f[96] = k.extras;
    DealMessage d;
    d.n = -1;
    EXPECT_EQ(DecodeDeal(f, d), k.fault) << int{k.n} << " " << int{k.extras};
    if (k.fault != BodyFault::kNone) {
      EXPECT_EQ(d.n, -1) << "nothing taken";
    }
  }
}

// ---- Message 2 --------------------------------------------------------------

TEST(BidMessage, Fields) {
  using M = BidMessage;
  using test::NumberField;
  using test::Order;
  const NumberField<M> numbers[] = {
      {"seatFlag", 6, 6, Order::kLittle, [](const M& m) -> double { return m.seatFlag; }},
      {"bidAnswered", 11, 11, Order::kLittle, [](const M& m) -> double { return m.bidAnswered; }},
      {"bidKind", 12, 12, Order::kLittle, [](const M& m) -> double { return m.bidKind; }},
      {"nextSeatFlag", 15, 15, Order::kLittle, [](const M& m) -> double { return m.nextSeatFlag; }},
      {"bottomCards[0]", 16, 19, Order::kLittle, [](const M& m) -> double { return m.bottomCards[0]; }},
      {"bottomCards[1]", 20, 23, Order::kLittle, [](const M& m) -> double { return m.bottomCards[1]; }},
      {"countSeatFlags[0]", 116, 116, Order::kLittle, [](const M& m) -> double { return m.countSeatFlags[0]; }},
      {"countSeatFlags[2]", 118, 118, Order::kLittle, [](const M& m) -> double { return m.countSeatFlags[2]; }},
      {"seatCardCounts[0]", 119, 119, Order::kLittle, [](const M& m) -> double { return m.seatCardCounts[0]; }},
      {"seatCardCounts[2]", 121, 121, Order::kLittle, [](const M& m) -> double { return m.seatCardCounts[2]; }},
  };
  test::CheckNumberFields(MSG_BID, DecodeBid, numbers);
}

TEST(BidMessage, ACallWithItsBottomCardsAndHostileValues) {
  struct Case {
    const char* label;
    void (*fill)(Frame&);
    void (*check)(const BidMessage&);
  } cases[] = {
      {"a call: the bottom cards and the three seats' counts",
       [](Frame& f) {
         f[11] = 1, f[12] = BID_CALL, f[15] = 4;
         PutLE(f, 16, static_cast<uint32_t>(Card(RANK_BIG_JOKER, 1, 200)));
         PutLE(f, 20, static_cast<uint32_t>(Card(RANK_2, 2, 52)));
         f[116] = 1, f[117] = 2, f[118] = 4, f[119] = 20, f[120] = 17, f[121] = 17;
       },
       [](const BidMessage& b) {
         EXPECT_EQ(b.seatFlag, 2);
         EXPECT_EQ(b.bidAnswered, 1);
         EXPECT_EQ(b.bidKind, BID_CALL);
         EXPECT_EQ(b.nextSeatFlag, 4);
         EXPECT_EQ(b.bottomCards[0], Card(RANK_BIG_JOKER, 1, 200));
         EXPECT_EQ(b.bottomCards[1], Card(RANK_2, 2, 52));
         EXPECT_EQ(b.countSeatFlags, (std::array<uint8_t, 3>{1, 2, 4}));
         EXPECT_EQ(b.seatCardCounts, (std::array<uint8_t, 3>{20, 17, 17}));
       }},
      {"a kind without a bubble, flags beyond the seats and counts beyond a seat's room stay as they came: the "
       "handler keeps its rules",
       [](Frame& f) { f[12] = 9, f[15] = 0xFF, f[116] = 0xF8, f[119] = 255; },
       [](const BidMessage& b) {
         EXPECT_EQ(b.bidKind, 9);
         EXPECT_EQ(b.nextSeatFlag, 0xFF);
         EXPECT_EQ(b.countSeatFlags[0], 0xF8);
         EXPECT_EQ(b.seatCardCounts[0], 255);
       }},
      {"no answer and no offer", [](Frame&) {}, [](const BidMessage& b) {
         EXPECT_EQ(b.bidAnswered, 0);
         EXPECT_EQ(b.nextSeatFlag, 0);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Frame f = NewFrame(MSG_BID, 2);
    k.fill(f);
    k.check(DecodeBid(f));
  }
}

// ---- Message 6 --------------------------------------------------------------

TEST(PlayMessage, FieldsAndTheWildRank) {
  Frame f = NewFrame(MSG_PLAY, 2);
  f[8] = 1, f[11] = 4, f[15] = 1, f[17] = 3, f[18] = HAND_STRAIGHT, f[100] = 2, f[255] = 20;
  PutLE(f, 20, static_cast<uint32_t>(Card(6, 8, 1)));
  PutLE(f, 24, static_cast<uint32_t>(Wild(9, 4, 140)) | (7u << 4));  // the wild 9 stands for 7
  PutLE(f, 28, static_cast<uint32_t>(Card(8, 2, 3)));
  PutLE(f, 101, static_cast<uint32_t>(Card(RANK_K, 1, 44)));
  PutLE(f, 105, static_cast<uint32_t>(Card(RANK_3, 2, 45)));
  PlayMessage p;
  ASSERT_EQ(DecodePlay(f, p), BodyFault::kNone);
  EXPECT_EQ(p.seatFlag, 2);
  EXPECT_EQ(p.nextSeatFlag, 4);
  EXPECT_EQ(p.newLead, 1);
  EXPECT_EQ(p.handType, HAND_STRAIGHT);
  EXPECT_EQ(p.turnSeconds, 20);
  std::vector<int16_t> ranks;
  for (int j = 0; j < p.cardCount; ++j) ranks.push_back(PlayedRank(p.playedCards[j]));
  EXPECT_EQ(ranks, (std::vector<int16_t>{6, 7, 8}));
  EXPECT_EQ(CardPicCode(p.playedCards[1]), 2 * 16 + 9) << "a wild card shows its own face";
  ASSERT_EQ(p.drawCount, 2);
  EXPECT_EQ(p.drawCards[0], Card(RANK_K, 1, 44));
  EXPECT_EQ(p.drawCards[1], Card(RANK_3, 2, 45));
}

TEST(PlayMessage, CountsThatDoNotFitAreRefused) {
  struct Case {
    uint8_t n, drawFlag, m;
    BodyFault fault;
  } cases[] = {
      {20, 0, 0, BodyFault::kNone},
      {21, 0, 0, BodyFault::kTooManyPlayed},
      {1, 1, 42, BodyFault::kNone},
      {1, 1, 43, BodyFault::kTooManyDrawn},
      {1, 0, 200, BodyFault::kNone},  // no cards taken: the count is not read
  };
  for (const Case& k : cases) {
    Frame f = NewFrame(MSG_PLAY, 1);
    f[17] = k.n, f[8] = k.drawFlag, f[100] = k.m;
    FramePutU32LE(f, 101 + 4 * 41, static_cast<uint32_t>(Card(RANK_J, 8, 99)));
    PlayMessage p;
    p.cardCount = -1;
    EXPECT_EQ(DecodePlay(f, p), k.fault) << int{k.n} << " " << int{k.m};
    if (k.fault != BodyFault::kNone) {
      EXPECT_EQ(p.cardCount, -1);
    }
    if (k.fault == BodyFault::kNone && k.m == 42) {
      EXPECT_EQ(p.drawCards[41], Card(RANK_J, 8, 99));
    }
  }
}

// ---- Message 9 --------------------------------------------------------------

TEST(SettlementMessage, Fields) {
  Frame f = NewFrame(MSG_SETTLEMENT);
  f[8] = 0x80, f[11] = 0x01;  // an unsigned stake
  f[15] = 2;
  PutLE(f, 16, static_cast<uint32_t>(Card(5, 1, 7)));
  PutLE(f, 96 + 76, static_cast<uint32_t>(Card(RANK_2, 8, 150)));
  f[176] = 2, f[177] = 4;
  f[184] = 1, f[185] = 2, f[186] = 4;
  f[188] = 0, f[189] = 1, f[190] = 1;
  f[192] = 150;                      // -150
  f[200] = 0x2C, f[201] = 0x01;      // 300
  f[216] = 1, f[217] = 0, f[218] = 1;
  for (int i = 0; i < 8; ++i) f[220 + i] = 0xFF;  // 2^64 - 1, as a double
  f[236 + 0] = 9;                    // entry 2: 9
  f[244] = 40, f[245] = 41, f[248] = 2, f[251] = 5, f[252] = 1, f[255] = 1;
  SettlementMessage s;
  ASSERT_EQ(DecodeSettlement(f, s), BodyFault::kNone);
  EXPECT_EQ(s.baseStake, 0x80000001u);
  EXPECT_EQ(s.unit, 2);
  EXPECT_EQ(s.revealed[0].seatFlag, 2);
  EXPECT_EQ(s.revealed[0].cards[0], Card(5, 1, 7));
  EXPECT_EQ(s.revealed[1].cards[19], Card(RANK_2, 8, 150));
  EXPECT_EQ(s.entries[0].subtotal, -150);
  EXPECT_EQ(s.entries[1].subtotal, 300);
  EXPECT_EQ(s.entries[0].finalAmount, 18446744073709551616.0);
  EXPECT_EQ(s.entries[1].finalAmount, -0.0);
  EXPECT_EQ(s.entries[2].finalAmount, 9);
  EXPECT_EQ(s.entries[0].level, 40);
  EXPECT_EQ(s.entries[1].level, 41);
  EXPECT_EQ(s.entries[0].capFlag, 2);
  EXPECT_EQ(s.entries[0].doublingFlag, 1);
  EXPECT_EQ(s.feePercent, 5);
  EXPECT_EQ(s.callFlag, 1);
}

// ---- Message 7 --------------------------------------------------------------

constexpr uint8_t kOwnFlag = 2;

struct Played {
  std::vector<CardEntry> selection;  // ordinary cards, then wild cards
  int16_t wildCount = 0;
};

Played Select(std::vector<CardCode> ordinary, std::vector<CardCode> wild) {
  Played p;
  int16_t slot = 0;
  for (CardCode c : ordinary) p.selection.push_back({c, slot++});
  for (CardCode c : wild) p.selection.push_back({c, slot++});
  p.wildCount = static_cast<int16_t>(wild.size());
  return p;
}

TEST(PlayCardsMessage, TheFourWorkedPlaysAndAPassByteForByte) {
  const CardCode wild9 = Wild(9, SUIT_HEART, 50);
  struct Case {
    const char* label;
    Played played;
    std::vector<int16_t> ranks;  // the reading expected of the classification
    std::vector<std::pair<int, uint8_t>> bytes;  // every byte that is not 0
  } cases[] = {
      {"straight 4-8 of 4, 5, 7, 8 and a wild 9",
       Select({Card(4, 1, 11), Card(5, 2, 12), Card(7, 4, 13), Card(8, 8, 14)}, {wild9}),
       {4, 5, 6, 7, 8},
       {{3, 7}, {6, kOwnFlag}, {15, 2}, {16, 1}, {17, 5}, {18, HAND_STRAIGHT},
        {20, 11}, {21, 12}, {22, 50}, {23, 13}, {24, 14},
        {40, 6 * 16 + SUIT_HEART}, {41, 9}, {42, 1}, {43, 50}}},
      {"pair chain 5-7 of two 5s, a 6, two 7s and a wild 9",
       Select({Card(5, 1, 21), Card(5, 8, 22), Card(6, 2, 23), Card(7, 1, 24), Card(7, 4, 25)}, {wild9}),
       {5, 5, 6, 6, 7, 7},
       {{3, 7}, {6, kOwnFlag}, {15, 2}, {16, 1}, {17, 6}, {18, HAND_PAIR_CHAIN},
        {20, 21}, {21, 22}, {22, 23}, {23, 50}, {24, 24}, {25, 25},
        {40, 6 * 16 + SUIT_HEART}, {41, 9}, {42, 1}, {43, 50}}},
      {"two wild cards as a pair",
       Select({}, {Wild(9, SUIT_SPADE, 200), Wild(9, SUIT_CLUB, 31)}),
       {9, 9},
       {{3, 7}, {6, kOwnFlag}, {15, 2}, {16, 2}, {17, 2}, {18, HAND_PAIR},
        {20, 200}, {21, 31},
        {40, 9 * 16 + SUIT_SPADE}, {41, 9}, {42, 1}, {43, 200},
        {44, 9 * 16 + SUIT_CLUB}, {45, 9}, {46, 1}, {47, 31}}},
      {"a wild card as a single",
       Select({}, {wild9}),
       {9},
       {{3, 7}, {6, kOwnFlag}, {15, 2}, {16, 1}, {17, 1}, {18, HAND_SINGLE},
        {20, 50}, {40, 9 * 16 + SUIT_HEART}, {41, 9}, {42, 1}, {43, 50}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    GameState g;
    std::vector<CardCode> codes;
    for (const CardEntry& e : k.played.selection) codes.push_back(e.code);
    ASSERT_NE(ClassifyHand(g, HAND_NONE, static_cast<int16_t>(codes.size()), codes), 0);
    ASSERT_EQ(g.g_iCandidateCount, 1);
    for (size_t r = 0; r < k.ranks.size(); ++r) ASSERT_EQ(g.g_aCandidates[0][5 + r], k.ranks[r]);
    std::array<CardEntry, 20> positions{};
    auto f = EncodePlay(kOwnFlag, g.g_aCandidates[0], k.played.selection, k.played.wildCount, positions);
    ASSERT_TRUE(f.has_value());
    Frame expect{};
    for (auto [at, v] : k.bytes) expect[at] = v;
    EXPECT_EQ(*f, expect);
  }
  Frame pass{};
  pass[3] = 7, pass[6] = kOwnFlag, pass[15] = 1;
  EXPECT_EQ(EncodePass(kOwnFlag), pass);
}

TEST(PlayCardsMessage, AWildSlotThatWouldPass255IsNotWritten) {
  PlayReading reading{};
  reading[0] = HAND_SINGLE;
  reading[5] = 16;  // a wild card of rank 16: 16 × 16 + 1 does not fit the byte
  Played p = Select({}, {Wild(16, SUIT_DIAMOND, 3)});
  std::array<CardEntry, 20> positions{};
  EXPECT_FALSE(EncodePlay(1, reading, p.selection, 1, positions).has_value());
  reading[5] = 15;
  p = Select({}, {Wild(15, SUIT_SPADE, 3)});
  auto f = EncodePlay(1, reading, p.selection, 1, positions);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ((*f)[40], 15 * 16 + SUIT_SPADE);
}

// The play holds 20 card ids and four wild slots (bytes 40-55); a count
// beyond either is refused before anything is read.
TEST(PlayCardsMessage, CountsThatDoNotFitAreRefused) {
  struct Case {
    const char* label;
    uint8_t cards, wild;
    BodyFault fault;
  } cases[] = {
      {"20 cards", 20, 0, BodyFault::kNone},
      {"21 cards", 21, 0, BodyFault::kTooManyPlayed},
      {"four wild slots", 4, 4, BodyFault::kNone},
      {"five wild slots", 5, 5, BodyFault::kTooManyWild},
  };
  for (const Case& k : cases) {
    Frame f = NewFrame(MSG_PLAY_CARDS, 1);
    f[15] = PLAY_ACTION_PLAY, f[16] = k.wild, f[17] = k.cards;
    f[39] = 77;  // the last card id
    PutLE(f, kPlayWildSlots + 12, static_cast<uint32_t>(Wild(9, SUIT_CLUB, 88)));
    PlayCardsMessage m;
    m.cardCount = -1;
    EXPECT_EQ(DecodePlayCards(f, m), k.fault) << k.label;
    if (k.fault != BodyFault::kNone) {
      EXPECT_EQ(m.cardCount, -1) << k.label;
    } else if (k.cards == 20) {
      EXPECT_EQ(m.cardIds[19], 77) << k.label;
    } else {
      EXPECT_EQ(m.wildCards[3], Wild(9, SUIT_CLUB, 88)) << k.label;
    }
  }
}

// Every reading of random selections: decoding the encoded play gives back
// the selection in some order, each card at a position whose rank it has or
// (a wild card) stands for.
TEST(PlayCardsMessage, DecodingAnEncodedPlayGivesBackTheSelection) {
  test::Rng rng(12);
  int plays = 0;
  for (int round = 0; round < 3000; ++round) {
    const int wildRank = rng.Between(RANK_3, RANK_2);
    std::vector<CardCode> deck = test::Deck(wildRank);
    rng.Shuffle(deck);
    // Mostly chains: a run of ranks with a few cards swapped for wild cards.
    std::vector<CardCode> pick;
    const int len = rng.Between(1, 12);
    const int lo = rng.Between(RANK_4, RANK_A);
    const int width = rng.Between(1, 2);
    for (int r = lo; r < lo + len && r <= RANK_A; ++r)
      for (int w = 0; w < width; ++w)
        for (CardCode c : deck)
          if (CardRankOf(c) == r && std::find(pick.begin(), pick.end(), c) == pick.end()) {
            pick.push_back(c);
            break;
          }
    std::vector<CardCode> wilds;
    for (CardCode c : deck)
      if (IsWildCard(c)) wilds.push_back(c);
    const int swap = rng.Between(0, std::min<int>(4, static_cast<int>(pick.size())));
    for (int i = 0; i < swap; ++i) {
      pick.erase(pick.begin() + rng.Between(0, static_cast<int>(pick.size()) - 1));
      if (std::find(pick.begin(), pick.end(), wilds[i]) == pick.end()) pick.push_back(wilds[i]);
    }
    std::vector<CardCode> ordinary, wild;
    for (CardCode c : pick) (IsWildCard(c) ? wild : ordinary).push_back(c);
    Played p = Select(ordinary, wild);
    std::vector<CardCode> codes;
    for (const CardEntry& e : p.selection) codes.push_back(e.code);
    if (codes.empty() || codes.size() > 20) continue;
    GameState g;
    if (ClassifyHand(g, HAND_NONE, static_cast<int16_t>(codes.size()), codes) == 0) continue;
    for (int r = 0; r < g.g_iCandidateCount; ++r) {
      const PlayReading& reading = g.g_aCandidates[r];
      std::array<CardEntry, 20> positions{};
      auto f = EncodePlay(1, reading, p.selection, p.wildCount, positions);
      ASSERT_TRUE(f.has_value()) << round;
      PlayCardsMessage m;
      ASSERT_EQ(DecodePlayCards(*f, m), BodyFault::kNone);
      ASSERT_EQ(m.cardCount, static_cast<int16_t>(codes.size()));
      ASSERT_EQ(m.wildCount, p.wildCount);
      std::multiset<int> sent(m.cardIds.begin(), m.cardIds.begin() + m.cardCount), had;
      for (CardCode c : codes) had.insert(CardId(c));
      ASSERT_EQ(sent, had) << round;
      int wildSeen = 0;
      for (int k = 0; k < m.cardCount; ++k) {
        CardCode card = *std::find_if(codes.begin(), codes.end(), [&](CardCode c) { return CardId(c) == m.cardIds[k]; });
        const int16_t rank = reading[5 + k];
        if (!IsWildCard(card)) {
          EXPECT_EQ(CardRankOf(card), rank) << round << " position " << k;
          continue;
        }
        // Wild slots come in position order.
        const CardCode slot = m.wildCards[wildSeen++];
        EXPECT_EQ(CardId(slot), m.cardIds[k]) << round;
        EXPECT_EQ((slot >> 4) & 0x0F, rank) << round;
        EXPECT_EQ(CardSuit(slot), CardSuit(card));
        EXPECT_EQ(CardRankOf(slot), wildRank);
      }
      EXPECT_EQ(wildSeen, p.wildCount);
      ++plays;
    }
  }
  EXPECT_GT(plays, 1000);
}

}  // namespace
}  // namespace qv
