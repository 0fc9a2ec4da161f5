#include "chat_fixture.h"

namespace qv::test {
namespace {

using SendTest = ChatFixture;

TEST_F(SendTest, LinesBecomeChatFrames) {
  const std::u16string prefix = u"你对Bob说 ：";
  const std::u16string hundredWide(100, u'牌');
  struct Case {
    const char* label;
    std::u16string prefix;  // the whisper prefix set before Enter
    int16_t whisperSeat;
    std::u16string line;
    bool queued;
    std::u16string text;
    uint8_t byte11;
  } cases[] = {
      {"public line", u"", 0, u"hello", true, u"Ann说道： hello", 0},
      {"whisper to a described seat", prefix, 4, prefix + u"hi", true, u"hi", 4},
      {"whisper to a seat without a flag", prefix, 0, prefix + u"hi", true, u"Ann对Bob说 ：hi", 0},
      {"prefix anywhere: its length goes from the front", prefix, 4, u"xy" + prefix + u"hi", true, u" ：hi", 4},
      {"prefix set but not in the line", prefix, 4, u"hello", true, u"Ann说道： hello", 0},
      {"prefix alone", prefix, 4, prefix, false, u"", 0},
      {"prefix with blanks around", prefix, 4, u"  " + prefix + u"  ", false, u"", 0},
      {"blanks without a prefix", u"", 0, u"   ", false, u"", 0},
      {"empty line", u"", 0, u"", false, u"", 0},
      {"120 characters go as 100", u"", 0, std::u16string(120, u'a'), true,
       u"Ann说道： " + std::u16string(93, u'a'), 0},
      {"100 double-byte characters fill bytes 16-215", prefix, 4, prefix + hundredWide, true, hundredWide, 4},
  };
  for (const auto& k : cases) {
    c.net.g_iSendReadPos = c.net.g_iSendWritePos = 0;
    c.chat.g_sWhisperPrefix = k.prefix;
    c.chat.g_iWhisperSeat = k.whisperSeat;
    t->Chat.SetText(k.line);
    Frame frame{};
    SendChatLine(c, frame);
    EXPECT_EQ(t->Chat.Text(), u"") << k.label;
    auto sent = Sent();
    ASSERT_EQ(sent.size(), k.queued ? 1u : 0u) << k.label;
    if (!k.queued) {
      EXPECT_EQ(c.chat.g_sWhisperPrefix, k.prefix) << k.label << ": a refused line keeps the prefix";
      continue;
    }
    const Frame& f = sent[0];
    EXPECT_EQ(f[kFrameMsgNo], MSG_CHAT) << k.label;
    EXPECT_EQ(f[kFrameSeatFlag], 2) << k.label;
    EXPECT_EQ(TextOf(f), k.text) << k.label;
    EXPECT_EQ(f[kFramePhraseList], 0) << k.label;
    EXPECT_EQ(f[kFrameWhisperSeat], k.byte11) << k.label;
    EXPECT_EQ(f[kFramePhraseMark], 0) << k.label;
    EXPECT_EQ(f[kFramePhraseNo], 0) << k.label;
    EXPECT_EQ(c.chat.g_sWhisperPrefix, u"") << k.label;
    size_t end = kFrameChatText + TextToGbk(k.text).size();
    EXPECT_LE(end, 216u) << k.label;
    for (size_t i = end; i < kFrameSize; ++i)
      if (i != kFrameEchoBytes && i != kFrameEchoBytes + 1) {
        ASSERT_EQ(f[i], 0) << k.label << " byte " << i;
      }
  }
}

// Enter goes through the table window to the focused chat box.
struct GateTest : ChatFixture {
  void SetUp() override {
    ChatFixture::SetUp();
    t->Show();
    c.desktop.SetFocus(t->Chat);
  }
  void Type(const std::u16string& line) { t->Chat.SetText(line); }
  void Enter() { ASSERT_TRUE(c.desktop.KeyPress(*t, 13)); }
};

TEST_F(GateTest, EightHundredMillisecondsBetweenLines) {
  Type(u"one");
  Enter();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(t->Chat.Text(), u"");  // Enter never reaches the box as a character
  c.loop.RunFor(500);
  Type(u"two");
  Enter();
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_EQ(t->Chat.Text(), u"two");
  EXPECT_EQ(History(), std::vector<std::u16string>{kTooFastLine});
  EXPECT_EQ(c.forms.Talk().Text1.TopIndex(), 0);
  // An empty box while the gate is closed: no note.
  Type(u"");
  Enter();
  EXPECT_EQ(History().size(), 1u);
  c.loop.RunFor(300);
  EXPECT_FALSE(t->TimerChat.Enabled());
  Type(u"two");
  Enter();
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(GateTest, ARefusedLineClosesTheGateToo) {
  Type(u"   ");
  Enter();
  EXPECT_EQ(Sent().size(), 0u);
  EXPECT_EQ(c.chat.g_bChatAllowed, 0);
  Type(u"hello");
  Enter();
  EXPECT_EQ(Sent().size(), 0u);
  EXPECT_EQ(History(), std::vector<std::u16string>{kTooFastLine});
}

TEST_F(GateTest, WatchingSendsNothingAndShowsNoNote) {
  c.launch.g_bSpectator = -1;
  for (int i = 0; i < 2; ++i) {
    Type(u"hello");
    Enter();
  }
  EXPECT_EQ(Sent().size(), 0u);
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(c.chat.g_bChatAllowed, -1);
}

TEST_F(GateTest, HistoryOfMoreThanHundredLinesIsClearedByTheNextKey) {
  ListBox& history = c.forms.Talk().Text1;
  for (int lines : {100, 101}) {
    history.Clear();
    for (int i = 0; i < lines; ++i) history.AddItem(u"line");
    ASSERT_TRUE(c.desktop.KeyPress(*t, 'x'));
    EXPECT_EQ(history.ListCount(), lines == 100 ? 100 : 0) << lines;
  }
}

TEST_F(GateTest, FocusIsTracked) {
  EXPECT_EQ(c.sound.g_bChatHasFocus, -1);
  c.desktop.SetFocus(t->Pic1);
  EXPECT_EQ(c.sound.g_bChatHasFocus, 0);
}

TEST_F(SendTest, AvatarClicksSetTheWhisperPrefix) {
  struct Case {
    const char* label;
    bool countdownsOn;
    int16_t index;
    std::u16string box;
    std::u16string wantBox;
    int16_t wantSeat;
  } cases[] = {
      {"left seat", true, 1, u"", u"你对Bob说 ：", 4},
      {"right seat replaces the prefix, keeps the text", true, 2, u"你对Bob说 ：hi", u"你对Carol说 ：hi", 1},
      {"own avatar", true, 0, u"abc", u"abc", 0},
      {"before the login reply", false, 1, u"abc", u"abc", 0},
      {"a seat number outside the table", true, 3, u"abc", u"abc", 0},
  };
  for (const auto& k : cases) {
    c.chat.g_sWhisperPrefix = k.box.empty() ? u"" : u"你对Bob说 ：";
    c.chat.g_iWhisperSeat = 0;
    c.sched.g_bCountdownsOn = k.countdownsOn ? -1 : 0;
    t->Chat.SetText(k.box);
    Tou_Click(c, k.index);
    EXPECT_EQ(t->Chat.Text(), k.wantBox) << k.label;
    EXPECT_EQ(c.chat.g_iWhisperSeat, k.wantSeat) << k.label;
    if (k.wantSeat) {
      EXPECT_EQ(t->Chat.SelStart(), static_cast<int32_t>(k.wantBox.size())) << k.label;
    }
  }
  c.players.g_aPlayerInfo[1].nickname.clear();
  t->Chat.SetText(u"");
  Tou_Click(c, 1);
  EXPECT_EQ(t->Chat.Text(), u"") << "an empty seat";
}

TEST_F(SendTest, AvatarClickThroughTheTableGivesTheBoxTheFocus) {
  t->Show();
  c.players.g_aPlayerInfo[2].nickname = u"Carol";
  test::UiDriver ui(c.desktop);
  ASSERT_TRUE(ui.Click(t->Tou(2)));
  EXPECT_EQ(t->Chat.Text(), u"你对Carol说 ：");
  EXPECT_EQ(t->ActiveControl(), &t->Chat);
  EXPECT_EQ(c.sound.g_bChatHasFocus, -1);
}

}  // namespace
}  // namespace qv::test
