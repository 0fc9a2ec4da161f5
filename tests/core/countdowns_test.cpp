#include "core/countdowns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/hotkeys.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "game/cards.h"
#include "game/play_forms.h"
#include "platform/text/gbk.h"
#include "support/print.h"
#include "support/seated_table.h"
#include "table_server.h"

namespace qv {
namespace {

using test::SeatedTable;

constexpr uint8_t kOwnFlag = 2;
constexpr int16_t kCardTop = 565;

// A seated table whose main tick runs; the countdowns are on.
struct CountdownTable : SeatedTable {
  explicit CountdownTable(ClientOptions o = {}) : SeatedTable(o) {
    c.sched.g_bCountdownsOn = -1;
    c.game.custom[0].seatFlag = kOwnFlag;
    c.game.g_iCardTop = kCardTop;
    c.game.custom[0].playLeft = 500;
    c.game.custom[0].playTop = 400;
    c.core.g_iTurnSeconds = 20;
    for (int i = 0; i < 3; ++i) Table().Operation(i).SetVisible(true);
    Table().Operation(0).Move(400, 500, 60, 30);
    Table().Operation(1).Move(478, 500, 60, 30);
    Table().Operation(2).Move(556, 500, 50, 30);
    Table().TimerBong.SetEnabled(true);
  }
  // The own hand: codes in order, each in the card image of the same index,
  // the ones listed in `raised` lifted above the hand line.
  void Hand(const std::vector<CardCode>& codes, const std::vector<int>& raised = {}) {
    SeatRecord& own = c.game.custom[0];
    own.cardCount = static_cast<int16_t>(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
      own.cards[i] = {codes[i], static_cast<int16_t>(i)};
      Table().cardImage0(static_cast<int>(i)).SetTop(kCardTop);
      Table().cardImage0(static_cast<int>(i)).SetVisible(true);
    }
    for (int r : raised) Table().cardImage0(r).SetTop(kCardTop - 20);
    c.interaction.g_iRaisedCount = static_cast<int16_t>(raised.size());
  }
  void ArmTurn(int16_t seconds) {
    c.core.g_iCountdown = seconds;
    ArmTask(c.sched, TASK_TURN_COUNTDOWN);
    Table().Time_Img.SetVisible(true);
    Table().Number.SetVisible(true);
  }
  void ArmBid(int16_t seconds) {
    c.core.g_iCountdown = seconds;
    ArmTask(c.sched, TASK_BID_COUNTDOWN);
    Table().Time_Img.SetVisible(true);
    Table().Number.SetVisible(true);
  }
};

// A countdown table connected to the stand-in game server on its own loop;
// the server records every frame the client sends.
struct ServedTable : CountdownTable {
  tools::TableServer server{c.loop, tools::ParseScript("hold\n"), nullptr};
  int port = server.Listen();
  ServedTable() {
    c.loop.SetRealPollMicros(2000);
    c.Winsock1.RemoteHost = u"127.0.0.1";
    c.Winsock1.RemotePort = port;
  }
  bool Connect() {
    c.Winsock1.Connect();
    if (!c.loop.RunUntil([&] { return c.Winsock1.State() == Winsock::sckConnected; },
                         c.loop.NowMicros() + 60'000'000))
      return false;
    c.net.g_bDirectReceive = -1;
    WriteFrameToSocket(c, NewFrame(MSG_LOGIN));  // opens the frame stream
    return c.loop.RunUntil([&] { return server.Received().size() == 1; }, c.loop.NowMicros() + 60'000'000);
  }
  // Frames the server got after the login, once `ms` of the loop's time passed.
  std::vector<Frame> FramesAfter(int64_t ms) {
    c.loop.RunFor(ms);
    return {server.Received().begin() + 1, server.Received().end()};
  }
};

Frame Expected(uint8_t msgNo, std::vector<std::pair<int, uint8_t>> bytes) {
  Frame f = NewFrame(msgNo, kOwnFlag);
  for (auto [at, v] : bytes) f[at] = v;
  return f;
}

std::vector<std::string> Differences(const Frame& got, const Frame& want) {
  std::vector<std::string> out;
  for (int i = 0; i < kFrameSize; ++i)
    if (got[i] != want[i]) out.push_back("byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " not " +
                                         std::to_string(want[i]));
  return out;
}

TEST(CountdownsTest, SecondsShownUntilTheTimeOut) {
  struct Case {
    const char* label;
    bool turn;
    int16_t voice;
    int sounds;
  } cases[] = {
      {"turn, voice on: the warning at each red second", true, -1, 6},
      {"turn, voice off: silent", true, 0, 0},
      {"bid: never a sound", false, -1, 0},
  };
  for (const Case& k : cases) {
    CountdownTable s;
    s.c.sound.g_bVoiceOn = k.voice;
    s.c.sound.g_aSoundFiles[6] = u"tishi.wav";
    s.c.core.g_bBidPending = -1;
    const int slot = k.turn ? TASK_TURN_COUNTDOWN : TASK_BID_COUNTDOWN;
    k.turn ? s.ArmTurn(8) : s.ArmBid(8);
    const int64_t start = s.c.loop.NowMicros();
    std::vector<std::pair<std::string, Colour>> shown;
    int64_t zeroAt = -1, timeOutAt = -1;
    while (s.c.loop.NowMicros() - start < 15'000'000 && timeOutAt < 0) {
      s.c.loop.RunFor(50);
      Label& number = s.Table().Number;
      std::string text = TextToUtf8(number.Caption());
      if (shown.empty() || shown.back().first != text) {
        shown.emplace_back(text, number.ForeColor());
        if (text == "0") zeroAt = s.c.loop.NowMicros();
      }
      if (!s.c.sched.g_aTaskEnabled[slot]) timeOutAt = s.c.loop.NowMicros();
    }
    // The turn waits for the socket; the test gives it none, so it ends
    // after the first time-out's try.
    const std::vector<std::pair<std::string, Colour>> want = {{"7", 0},   {"6", 0},   {"5", 255}, {"4", 255},
                                                              {"3", 255}, {"2", 255}, {"1", 255}, {"0", 255}};
    EXPECT_EQ(shown, want) << k.label;
    EXPECT_EQ(static_cast<int>(s.c.sound.played.size()), k.sounds) << k.label;
    if (k.turn) {
      EXPECT_EQ(timeOutAt, -1) << k.label;  // socket down: still armed
      EXPECT_EQ(s.c.core.g_iCountdown, 0) << k.label;
    } else {
      ASSERT_GT(zeroAt, 0) << k.label;
      EXPECT_GE(timeOutAt - zeroAt, 1'000'000) << k.label;
      EXPECT_LT(timeOutAt - zeroAt, 1'050'001) << k.label;
      EXPECT_FALSE(s.Table().Number.Visible()) << k.label;
    }
  }
}

TEST(CountdownsTest, LateFiringsCountOneSecondAtATime) {
  CountdownTable s;
  s.ArmBid(8);
  s.c.loop.RunFor(50);
  EXPECT_EQ(s.Table().Number.Caption(), u"7");  // the first second counts at once
  s.Table().TimerBong.SetEnabled(false);        // the tick is held up for 3.5 seconds
  s.c.loop.RunFor(3500);
  s.Table().TimerBong.SetEnabled(true);
  s.c.loop.RunFor(60);
  EXPECT_EQ(s.Table().Number.Caption(), u"6");
  s.c.loop.RunFor(900);
  EXPECT_EQ(s.Table().Number.Caption(), u"6");
  s.c.loop.RunFor(100);
  EXPECT_EQ(s.Table().Number.Caption(), u"5");
}

TEST(CountdownsTest, ASecondCountsWhenTheClockMovedOnOrBack) {
  struct Case {
    const char* label;
    double reading;  // seconds since midnight
    float stamp;
    bool on;
    bool counts;
  } cases[] = {
      {"a second after the stamp", 36001.0, 36000.0f, true, true},
      {"less than a second", 36000.9, 36000.0f, true, false},
      {"across midnight", 0.6, 86399.5f, true, true},
      {"clock behind the stamp", 36000.0, 36000.5f, true, true},
      {"empty stamp reads as 0", 36000.0, 0.0f, true, true},
      {"empty stamp in the first second after midnight", 0.6, 0.0f, true, false},
      {"countdowns off", 36001.0, 36000.0f, false, false},
  };
  for (const Case& k : cases) {
    for (bool turn : {true, false}) {
      ClientOptions o;
      o.secondsSinceMidnight = k.reading;
      CountdownTable s(o);
      s.c.sched.g_bCountdownsOn = k.on ? -1 : 0;
      turn ? s.ArmTurn(8) : s.ArmBid(8);
      (turn ? s.c.core.g_vTurnTickTime : s.c.core.g_vBidTickTime) = k.stamp;
      turn ? TurnCountdownTask(s.c) : BidCountdownTask(s.c);
      EXPECT_EQ(s.c.core.g_iCountdown, k.counts ? 7 : 8) << k.label << (turn ? " (turn)" : " (bid)");
      const float stamp = turn ? s.c.core.g_vTurnTickTime : s.c.core.g_vBidTickTime;
      EXPECT_EQ(stamp, k.counts ? static_cast<float>(k.reading) : k.stamp) << k.label;
    }
  }
}

TEST(CountdownsTest, TurnTimeOuts) {
  const CardCode pairCard = MakeCardCode(SUIT_CLUB, RANK_8, CARD_KIND_NORMAL, 11);
  const CardCode spade5 = MakeCardCode(SUIT_SPADE, RANK_5, CARD_KIND_NORMAL, 42);
  const CardCode wildHeart = MakeCardCode(SUIT_HEART, RANK_9, CARD_KIND_WILD, 77);
  struct Case {
    const char* label;
    int16_t tableType;
    int16_t ownTurn;  // g_bCountIdleTurns
    int32_t wildCard;
    std::vector<CardCode> hand;
    std::vector<int> raised;
    std::vector<Frame> frames;
    int16_t countAfter;
  } cases[] = {
      {"a pair on the table: pass", HAND_PAIR, -1, -1, {pairCard, spade5, wildHeart}, {0, 2},
       {Expected(MSG_PLAY_CARDS, {{15, 1}})}, 3},
      {"a lead with a spade 5 last", HAND_NONE, -1, -1, {pairCard, spade5}, {0},
       {Expected(MSG_PLAY_CARDS, {{15, 2}, {17, 1}, {18, 1}, {20, 42}})}, 1},
      {"a lead with a wild heart, wild rank 9", HAND_NONE, -1, MakeCardCode(SUIT_SPADE, RANK_9, CARD_KIND_WILD, 3),
       {pairCard, wildHeart}, {},
       {Expected(MSG_PLAY_CARDS, {{15, 2}, {16, 1}, {17, 1}, {18, 1}, {20, 77}, {40, 148}, {41, 9}, {42, 1}, {43, 77}})},
       1},
      {"another seat's turn: nothing", HAND_PAIR, 0, -1, {pairCard}, {}, {}, 1},
      // Values that do not fit: nothing goes out, the tick goes on.
      {"wild rank 16", HAND_NONE, -1, MakeCardCode(SUIT_SPADE, 16, CARD_KIND_WILD, 3), {pairCard, wildHeart}, {}, {},
       2},
      {"no wild card dealt", HAND_NONE, -1, -1, {pairCard, wildHeart}, {}, {}, 2},
      {"a wild card's suit is the low bits of byte 0", HAND_NONE, -1,
       MakeCardCode(SUIT_SPADE, RANK_9, CARD_KIND_WILD, 3), {pairCard, wildHeart | 0xF0}, {},
       {Expected(MSG_PLAY_CARDS, {{15, 2}, {16, 1}, {17, 1}, {18, 1}, {20, 77}, {40, 148}, {41, 9}, {42, 1}, {43, 77}})},
       1},
      {"a free lead without cards", HAND_NONE, -1, -1, {}, {}, {}, 0},
  };
  ServedTable s;
  ASSERT_TRUE(s.Connect());
  size_t seen = 1;
  for (const Case& k : cases) {
    MainForm& t = s.Table();
    s.c.game.g_vLastPlayType = k.tableType;
    s.c.core.g_bCountIdleTurns = k.ownTurn;
    s.c.game.g_iWildCard = k.wildCard;
    s.c.interaction.g_bMyTurn = -1;
    s.c.interaction.g_aShownCards = {};
    for (int i = 0; i < 27; ++i) t.cardImage0(i).SetVisible(false);
    t.Operation(0).SetLeft(400);
    t.Operation(1).SetLeft(478);
    s.Hand(k.hand, k.raised);
    for (int i = 0; i < 3; ++i) t.Operation(i).SetVisible(true);
    s.ArmTurn(0);
    s.c.loop.RunFor(1100);  // a second after the last case's
    std::vector<Frame> got(s.server.Received().begin() + static_cast<long>(seen), s.server.Received().end());
    seen = s.server.Received().size();
    ASSERT_EQ(got.size(), k.frames.size()) << k.label;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(Differences(got[i], k.frames[i]), std::vector<std::string>{}) << k.label;
    // Whatever was sent, the turn is over.
    EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]) << k.label;
    EXPECT_EQ(s.c.core.g_iCountdown, 20) << k.label;
    EXPECT_FALSE(t.Time_Img.Visible()) << k.label;
    EXPECT_FALSE(t.Number.Visible()) << k.label;
    EXPECT_EQ(s.c.interaction.g_bMyTurn, 0) << k.label;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.Operation(i).Visible()) << k.label;
    EXPECT_EQ(s.c.game.custom[0].cardCount, k.countAfter) << k.label;
    if (!k.frames.empty()) {
      EXPECT_EQ(s.c.interaction.g_iRaisedCount, 0) << k.label;
      for (int i = 0; i < s.c.game.custom[0].cardCount; ++i)
        EXPECT_EQ(t.cardImage0(i).Top(), kCardTop) << k.label << " card " << i;
    }
  }
}

TEST(CountdownsTest, AutomaticLeadLaysTheCardOnTheTable) {
  ServedTable s;
  ASSERT_TRUE(s.Connect());
  MainForm& t = s.Table();
  const CardCode spade5 = MakeCardCode(SUIT_SPADE, RANK_5, CARD_KIND_NORMAL, 42);
  s.c.core.g_bCountIdleTurns = -1;
  s.c.game.g_vLastPlayType = HAND_NONE;
  s.Hand({MakeCardCode(SUIT_CLUB, RANK_8, CARD_KIND_NORMAL, 11), spade5, MakeCardCode(SUIT_HEART, RANK_A, 0, 9)});
  s.c.game.custom[0].cards[2].slot = 7;  // the played card shows in image 7
  t.cardImage0(7).SetVisible(true);
  // The own play shown before: images 20 and 21; 26 is no shown slot.
  s.c.interaction.g_aShownCards[0][0] = 20;
  s.c.interaction.g_aShownCards[0][1] = 21;
  s.c.interaction.g_aShownCards[0][2] = 26;
  s.c.interaction.g_aShownCards[0][20] = 3;
  for (int i : {20, 21, 26}) t.cardImage0(i).SetVisible(true);
  s.ArmTurn(0);
  auto frames = s.FramesAfter(300);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][20], 9);
  Image& played = t.cardImage0(7);
  EXPECT_EQ((std::array{played.Left(), played.Top(), played.Width(), played.Height()}),
            (std::array{500.0f - 45.0f, 400.0f, 90.0f, 120.0f}));
  EXPECT_EQ(played.GetPicture().resourceId, RANK_A + Log2Floor(SUIT_HEART) * 16);
  for (int i : {0, 1, 8, 26}) EXPECT_LT(played.ZPosition(), t.cardImage0(i).ZPosition()) << i;  // in front
  EXPECT_FALSE(t.cardImage0(20).Visible());
  EXPECT_FALSE(t.cardImage0(21).Visible());
  EXPECT_TRUE(t.cardImage0(26).Visible());
  EXPECT_EQ(s.c.interaction.g_aShownCards[0][20], 1);
  EXPECT_EQ(s.c.interaction.g_aShownCards[0][0], 7);
  EXPECT_EQ(s.c.game.custom[0].cardCount, 2);
  EXPECT_EQ(t.Operation(0).Left(), 400 - 25);  // half the pass button's width
  EXPECT_EQ(t.Operation(1).Left(), 478 - 40);  // 0.8 of it
}

TEST(CountdownsTest, TurnTimeOutWaitsForTheSocket) {
  ServedTable s;
  s.c.core.g_bCountIdleTurns = -1;
  s.c.game.g_vLastPlayType = HAND_PAIR;
  s.c.interaction.g_bMyTurn = -1;
  s.Hand({MakeCardCode(SUIT_CLUB, RANK_8, CARD_KIND_NORMAL, 11)});
  s.c.forms.MainForm().SetEnabled(false);  // the reading chooser disabled it
  s.c.forms.frmSelect().Show();
  s.ArmTurn(0);
  s.c.loop.RunFor(3000);
  EXPECT_FALSE(s.c.forms.IsLoaded(u"frmSelect"));  // closed even with the socket down
  EXPECT_TRUE(s.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
  EXPECT_EQ(s.c.interaction.g_bMyTurn, -1);
  EXPECT_TRUE(s.Table().Enabled());
  EXPECT_TRUE(s.Table().Operation(0).Visible());
  ASSERT_TRUE(s.Connect());
  auto frames = s.FramesAfter(1500);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][15], 1);
  EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
}

// Records how many frames were queued when the boss key reached the plug-in.
struct BossKeyWitness : PropDll {
  Client& c;
  std::vector<int32_t> queuedAtBossKey;
  explicit BossKeyWitness(Client& client) : c(client) {}
  void Rec_MSG(Frame&) override {}
  void rec_state(int16_t, int16_t, int16_t) override {}
  void SetKeyDown(int16_t& key) override {
    if (key == KEY_F1) queuedAtBossKey.push_back(RingWaiting(c.net.g_iSendWritePos, c.net.g_iSendReadPos));
  }
};

TEST(CountdownsTest, IdleTurnsPressTheBossKeyBeforeThePass) {
  ServedTable s;
  ASSERT_TRUE(s.Connect());
  auto witness = std::make_unique<BossKeyWitness>(s.c);
  BossKeyWitness* w = witness.get();
  s.c.props.g_oPropDll = std::move(witness);
  s.c.props.Prop_GameDllState = 1;
  s.c.core.g_iIdleTurnLimit = 2;
  s.c.game.g_vLastPlayType = HAND_PAIR;
  s.Hand({MakeCardCode(SUIT_CLUB, RANK_8, CARD_KIND_NORMAL, 11)});
  std::vector<std::pair<int16_t, bool>> after;  // idle turns, table minimised
  for (int turn = 0; turn < 3; ++turn) {
    s.c.core.g_bCountIdleTurns = -1;
    s.ArmTurn(0);
    s.c.loop.RunFor(1100);
    after.emplace_back(s.c.core.g_iIdleTurns, s.TableMinimised());
  }
  EXPECT_EQ(after, (std::vector<std::pair<int16_t, bool>>{{1, false}, {2, true}, {2, true}}));
  EXPECT_EQ(w->queuedAtBossKey, std::vector<int32_t>{0});  // once, before its pass was queued
  EXPECT_EQ(s.server.Received().size(), 4u);                 // the login and three passes
  EXPECT_EQ(s.c.core.g_iTurnSeconds, 1);                     // the boss key's turn time
  EXPECT_EQ(s.c.core.g_iCountdown, 1);
}

TEST(CountdownsTest, BidTimeOutDeclines) {
  ServedTable s;
  ASSERT_TRUE(s.Connect());
  for (int i = 0; i < 4; ++i) s.Table().btnJiaofen(i).SetVisible(true);
  s.c.core.g_bBidPending = -1;
  s.ArmBid(0);
  auto frames = s.FramesAfter(300);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(Differences(frames[0], Expected(MSG_BID_ANSWER, {{11, 0}})), std::vector<std::string>{});
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(s.Table().btnJiaofen(i).Visible());
    EXPECT_FALSE(s.Table().btnJiaofen(i).Enabled());
  }
  EXPECT_EQ(s.c.core.g_bBidPending, 0);
  EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
  EXPECT_FALSE(s.Table().Number.Visible());
  EXPECT_FALSE(s.Table().Time_Img.Visible());
}

TEST(CountdownsTest, ReadyTimeOutClearsTheTableOnce) {
  ServedTable s;
  ASSERT_TRUE(s.Connect());
  s.c.game.g_bTableCleared = 0;
  for (int round = 0; round < 2; ++round) {
    s.c.game.custom[1].cardCount = 5;  // left from the hand before
    s.Table().cardImage1(3).SetVisible(true);
    s.ArmBid(0);
    auto frames = s.FramesAfter(1100);
    ASSERT_EQ(frames.size(), static_cast<size_t>(round + 1));
    EXPECT_EQ(Differences(frames.back(), Expected(MSG_PLAYER_STATE, {{15, 1}})), std::vector<std::string>{});
    EXPECT_EQ(s.c.game.custom[1].cardCount, round == 0 ? 0 : 5) << round;  // the new hand's reset, once
    EXPECT_EQ(s.Table().cardImage1(3).Visible(), round != 0) << round;      // the table cleared, once
    EXPECT_EQ(s.c.game.g_bTableCleared, -1);
  }
  EXPECT_EQ(s.c.interaction.g_aAnNiuState[2], -1);
  EXPECT_EQ(s.Table().AnNiu(2).GetPicture().resourceId, std::stoi(TextToUtf8(s.c.layout.g_aAnNiuPicIds[6])));
}

TEST(CountdownsTest, SeatChangeShownOnlyWhenAskedAndAllowed) {
  struct Case {
    int16_t requested, allowed;
    bool shown;
  } cases[] = {{-1, -1, true}, {-1, 0, false}, {0, -1, false}, {0, 0, false}};
  for (const Case& k : cases) {
    CountdownTable s;
    s.c.dispatch.g_bShuffleRequested = k.requested;
    s.c.dispatch.g_bShuffleAllowed = k.allowed;
    s.c.dispatch.g_sShufflePage = u"http://127.0.0.1/shuffle.htm";
    s.c.dispatch.g_aShuffleCaptions = {u"正在随机换座中..", u"b", u"c", u"d"};
    s.c.dispatch.g_iShuffleCaption = 3;
    for (Control* hidden : {static_cast<Control*>(&s.Table().ImgShuffle), static_cast<Control*>(&s.Table().LblShuffle),
                            static_cast<Control*>(&s.Table().WebBrowser3)})
      hidden->SetVisible(false);  // as the start-up leaves them
    s.ArmBid(0);
    s.c.loop.RunFor(100);
    MainForm& t = s.Table();
    const std::string label = std::to_string(k.requested) + "/" + std::to_string(k.allowed);
    EXPECT_EQ(s.c.dispatch.g_bShuffling, k.shown ? -1 : 0) << label;
    EXPECT_EQ(t.ImgShuffle.Visible(), k.shown) << label;
    EXPECT_EQ(t.LblShuffle.Visible(), k.shown) << label;
    EXPECT_EQ(t.WebBrowser3.Visible(), k.shown) << label;
    EXPECT_EQ(t.TimerShuffle.Enabled(), k.shown) << label;
    if (k.shown) {
      EXPECT_EQ(t.WebBrowser3.Navigations(), std::vector<std::u16string>{u"http://127.0.0.1/shuffle.htm"});
      EXPECT_EQ(t.LblShuffle.Caption(), u"正在随机换座中..");
      EXPECT_EQ(t.TimerShuffle.Interval(), 300);
      EXPECT_EQ(s.c.dispatch.g_iShuffleCaption, 0);
      EXPECT_EQ(s.c.dispatch.g_bShuffleRequested, 0);
    } else {
      EXPECT_TRUE(t.WebBrowser3.Navigations().empty()) << label;
    }
  }
}

TEST(CountdownsTest, TheServerGivesTheTurnAndTheTimeOutLeads) {
  // The login reply switches the countdowns on; a play message gives the
  // own seat a free lead of 2 seconds; nobody acts, so the client leads its
  // last card.
  CountdownTable s;
  s.c.loop.SetRealPollMicros(2000);
  tools::TableServer server{s.c.loop,
                            tools::ParseScript("ignore KEEP_ALIVE\n"
                                               "expect LOGIN\n"
                                               "send LOGIN b15=1\n"
                                               "send PLAY seat=1 b11=2 b15=1 b255=2\n"
                                               "expect PLAY_CARDS seat=2 b15=2 b16=0 b17=1 b18=1 b20=42 within=5000\n"
                                               "hold\n"),
                            nullptr};
  s.c.sched.g_bCountdownsOn = 0;
  s.c.game.g_vLastPlayType = HAND_PAIR;  // the new lead clears it
  s.Hand({MakeCardCode(SUIT_CLUB, RANK_8, CARD_KIND_NORMAL, 11), MakeCardCode(SUIT_SPADE, RANK_5, 0, 42)});
  s.c.Winsock1.RemoteHost = u"127.0.0.1";
  s.c.Winsock1.RemotePort = server.Listen();
  s.c.Winsock1.Connect();
  ASSERT_TRUE(s.c.loop.RunUntil([&] { return s.c.Winsock1.State() == Winsock::sckConnected; },
                                s.c.loop.NowMicros() + 60'000'000));
  s.c.net.g_bDirectReceive = -1;
  WriteFrameToSocket(s.c, NewFrame(MSG_LOGIN));
  const int64_t start = s.c.loop.NowMicros();
  auto played = [&] {
    for (const Frame& f : server.Received())
      if (f[kFrameMsgNo] == MSG_PLAY_CARDS) return true;
    return false;
  };
  ASSERT_TRUE(s.c.loop.RunUntil([&] { return played() || server.Failed(); }, start + 60'000'000));
  s.c.loop.RunFor(100);  // the server matches what it read
  EXPECT_FALSE(server.Failed()) << server.Failure();
  EXPECT_GE(s.c.loop.NowMicros() - start, 2'000'000);  // not before the two seconds ran out
  EXPECT_EQ(s.c.game.custom[0].cardCount, 1);
}

// Random hands and tables, one turn time-out each: never a run-time error,
// and either nothing queued or one well-formed message 7.
TEST(CountdownsTest, AnyHandGivesNoFrameOrAWellFormedOne) {
  ServedTable s;
  ASSERT_TRUE(s.Connect());
  std::mt19937 rng(20261212);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int sent = 0;
  for (int round = 0; round < 2000; ++round) {
    SeatRecord& own = s.c.game.custom[0];
    own.cardCount = static_cast<int16_t>(pick(-3, 30));
    for (CardEntry& e : own.cards) {
      e.code = MakeCardCode(pick(0, 255), pick(0, 255), pick(0, 3), pick(0, 255));
      e.slot = static_cast<int16_t>(pick(-1, 30));
    }
    s.c.game.g_iWildCard = pick(0, 1) ? -1 : MakeCardCode(pick(0, 15), pick(0, 255), 1, pick(0, 255));
    s.c.game.g_vLastPlayType = static_cast<int16_t>(pick(0, 1) ? HAND_NONE : pick(1, 12));
    s.c.core.g_bCountIdleTurns = pick(0, 3) ? -1 : 0;
    auto& shown = s.c.interaction.g_aShownCards[0];
    for (int16_t& v : shown) v = static_cast<int16_t>(pick(-40, 40));
    s.c.core.g_iCountdown = 0;
    s.c.core.g_vTurnTickTime = 0;
    ArmTask(s.c.sched, TASK_TURN_COUNTDOWN);
    const int16_t countBefore = own.cardCount;
    const CardCode last = own.cards[std::clamp<int>(countBefore, 1, 27) - 1].code;
    s.c.net.g_iSendReadPos = s.c.net.g_iSendWritePos = 0;
    ASSERT_NO_THROW(TurnCountdownTask(s.c)) << round;
    const int32_t queued = RingWaiting(s.c.net.g_iSendWritePos, s.c.net.g_iSendReadPos);
    ASSERT_TRUE(queued == 0 || queued == kFrameSize) << round;
    EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]) << round;
    if (queued == 0) continue;
    ++sent;
    Frame f;
    std::copy_n(s.c.net.g_aSendRing.begin(), kFrameSize, f.begin());
    Frame want = NewFrame(MSG_PLAY_CARDS, kOwnFlag);
    if (f[15] == 1) {
      want[15] = 1;
    } else {
      want[15] = 2;
      want[17] = 1;
      want[18] = HAND_SINGLE;
      want[20] = static_cast<uint8_t>(CardId(last));
      if (IsWildCard(last)) {
        want[16] = 1;
        const int slotByte = ((s.c.game.g_iWildCard >> 8) & 0xFF) * 16 + CardSuit(last);
        EXPECT_LE(slotByte, 255) << round;
        want[40] = static_cast<uint8_t>(slotByte);
        want[41] = static_cast<uint8_t>(CardRankOf(last));
        want[42] = static_cast<uint8_t>((last >> 16) & 0xFF);
        want[43] = static_cast<uint8_t>(CardId(last));
      }
    }
    EXPECT_EQ(Differences(f, want), std::vector<std::string>{}) << round;
  }
  EXPECT_GT(sent, 500);
}

}  // namespace
}  // namespace qv
