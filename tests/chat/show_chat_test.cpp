#include "chat_fixture.h"
#include "core/main_tick.h"
#include "core/text_utils.h"
#include "dispatch/dispatcher.h"

namespace qv::test {
namespace {

using ShowChatTest = ChatFixture;

struct Lines {
  std::vector<std::u16string> items;
  void AddItem(std::u16string s) { items.push_back(std::move(s)); }
};
std::vector<std::u16string> Wrapped(const std::u16string& text, int16_t width) {
  Lines l;
  AddWrappedText(l, text, width);
  return l.items;
}

TEST_F(ShowChatTest, LinesReachHistoryTickerAndButton) {
  const std::u16string sixty(60, u'x');
  struct Case {
    const char* label;
    Frame frame;
    std::u16string history;  // the whole line, before wrapping
    std::u16string ticker;
    bool flash;
  } cases[] = {
      {"own public line", Incoming(2, u"Ann说道： hi"), u"你说道： hi", u"你说道： hi", false},
      {"the same from the left seat", Incoming(4, u"Ann说道： hi"), u"Ann说道： hi", u"Ann说道： hi", true},
      {"own nickname anywhere", Incoming(2, u"Ann说道： Ann, Anna"), u"你说道： 你, 你a", u"你说道： 你, 你a", false},
      {"whisper from Bob to the player", Incoming(4, u"hi", 0, 0, 2), u"Bob对你说道： hi", u"Bob对你说道： hi", true},
      {"the player's whisper to Bob", Incoming(2, u"hi", 0, 0, 4), u"你对Bob说道： hi", u"你对Bob说道： hi", false},
      {"whisper between the others", Incoming(1, u"Ann?", 0, 0, 4), u"Carol对Bob说道： Ann?", u"Carol对Bob说道： Ann?", true},
      {"filtered", Incoming(1, u"Carol说道： 你是傻瓜"), u"Carol说道： 你是", u"Carol说道： 你是", true},
      {"60 characters from a seat", Incoming(4, sixty), sixty, std::u16string(45, u'x'), true},
      {"a notice without a speaker is not cut, filtered or replaced", Incoming(0, u"Ann傻瓜" + sixty),
       u"Ann傻瓜" + sixty, u"Ann傻瓜" + sixty, false},
  };
  for (const auto& k : cases) {
    c.forms.Talk().Text1.Clear();
    t->Sysmsg(0).Clear();
    t->Sysmsg(1).Clear();
    DisarmTask(c.sched, TASK_FLASH);
    c.sched.g_iChatFlashCount = 0;
    ShowChat(c, DecodeChat(k.frame));
    EXPECT_EQ(History(), Wrapped(k.history, 44)) << k.label;
    // The newest line asked for at the top: the last page shows.
    EXPECT_EQ(c.forms.Talk().Text1.TopIndex(), c.forms.Talk().Text1.LastTopIndex()) << k.label;
    EXPECT_EQ(Ticker(0), k.ticker) << k.label;
    EXPECT_EQ(c.sched.g_aTaskEnabled[TASK_FLASH], k.flash ? -1 : 0) << k.label;
    EXPECT_EQ(c.sched.g_iChatFlashCount, k.flash ? 8 : 0) << k.label;
  }
  EXPECT_FALSE(c.forms.Talk().Visible());
}

TEST_F(ShowChatTest, SmallTableWrapsAtThirtyOneColumns) {
  c.layout.g_dScaleX = c.layout.g_dScaleY = 0.78125f;
  std::u16string line = u"Bob说道： " + std::u16string(30, u'好');
  ShowChat(c, DecodeChat(Incoming(4, line)));
  EXPECT_EQ(History(), Wrapped(line, 31));
  EXPECT_GT(History().size(), 2u);
}

TEST_F(ShowChatTest, TextIsDecodedToTheFirstZeroByte) {
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;  // from byte 16
    std::u16string text;
  } cases[] = {
      {"two double-byte characters", {0xC4, 0xE3, 0xBA, 0xC3, 0x00, 'x'}, u"你好"},
      {"no terminator: read to byte 215", std::vector<uint8_t>(200, 'a'), std::u16string(200, u'a')},
      {"a lead byte at 215 takes byte 216", {}, std::u16string(199, u'a') + u"你"},
      {"a pair GBK has no character for", {0x81, 0x30, 0x00}, GbkToText("\x81\x30")},
  };
  for (const auto& k : cases) {
    Frame f = NewFrame(MSG_CHAT, 0);
    std::vector<uint8_t> bytes = k.bytes;
    if (bytes.empty()) {
      bytes.assign(199, 'a');
      bytes.push_back(0xC4);
    }
    for (size_t i = 0; i < bytes.size(); ++i) f[kFrameChatText + i] = bytes[i];
    if (k.bytes.empty()) f[216] = 0xE3;
    t->Sysmsg(0).Clear();
    t->Sysmsg(1).Clear();
    ShowChat(c, DecodeChat(f));
    EXPECT_EQ(Ticker(0), k.text) << k.label;
  }
}

TEST_F(ShowChatTest, DialectNoticeSetsTheSpeakersVoiceCode) {
  struct Case {
    uint32_t id;
    std::u16string code;
  } cases[] = {{0, u"0010"}, {5, u"0005"}, {21, u"0021"}, {250, u"0250"}, {999, u"0999"}, {1234, u"0033"},
               {0xFFFFFFFF, u"0033"}};
  for (const auto& k : cases) {
    c.players.g_aPlayerInfo[1].voiceCode = u"0033";
    Frame f = NewFrame(MSG_CHAT, 4);
    f[kFrameDialectMark] = 2;
    FramePutU32BE(f, kFrameDialectId, k.id);
    FramePutU32BE(f, kFrameChatKind, CHAT_KIND_DIALECT);
    ShowChat(c, DecodeChat(f));
    EXPECT_EQ(c.players.g_aPlayerInfo[1].voiceCode, k.code) << k.id;
    EXPECT_EQ(c.players.g_aPlayerInfo[0].voiceCode, u"0010") << k.id;
  }
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(Ticker(0), u"(none)");
  EXPECT_TRUE(rec().buffers.empty());
}

TEST_F(ShowChatTest, FilterTakesEachEntryOnceInOrder) {
  std::u16string_view ab[] = {u"ab"};
  EXPECT_EQ(RemoveEntries(u"aabb", ab), u"ab");
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"白傻瓜痴", u""},          // a later entry formed by a removal goes too
      {u"王混蛋八", u"王八"},      // an earlier one does not
      {u"他妈的", u""},
      {u"fuck FUCK shit", u" FUCK "},
      {u"作弊器外挂骗子", u""},
      {u"好牌", u"好牌"},
  };
  for (const auto& k : cases) EXPECT_EQ(FilterChatText(k.in), k.out) << TextToUtf8(k.in);
}

TEST_F(ShowChatTest, HistoryDropsItsOldestLinesPastTheListsCount) {
  ListBox& history = c.forms.Talk().Text1;
  for (int i = 0; i < kHistoryMaxLines; ++i) history.AddItem(u"old");
  history.SetList(1, u"second");
  ShowChat(c, DecodeChat(Incoming(4, u"Bob说道： newest")));
  EXPECT_EQ(history.Items().size(), static_cast<size_t>(kHistoryMaxLines));
  EXPECT_EQ(history.List(0), u"second");
  EXPECT_EQ(history.List(kHistoryMaxLines - 1), u"Bob说道： newest");
  EXPECT_EQ(history.TopIndex(), kHistoryMaxLines - history.PageRows()) << "the last page, the newest line at its bottom";
}

// Quick phrases: the bubble shows the receiver's own phrase, the voice comes
// from the speaker's pack, the history shows the sender's bytes.
struct PhraseTest : ChatFixture {
  void SetUp() override {
    ChatFixture::SetUp();
    WriteTone(common / "pk" / "v2010103.wav", 440);
    WriteTone(common / "pk" / "v2010203.wav", 440);
    InitSound(c, *t);
    t->Show();
  }
};

TEST_F(PhraseTest, VoiceFileAndChannel) {
  // The design's paths, as Linux names: the program folder, then "..".
  const std::string pk = app.string() + "/../common/pk", pack = app.string() + "/../common/0021";
  struct Case {
    const char* label;
    std::u16string code;
    bool packFile;
    int16_t voiceOn, soundOn;
    int16_t state;
    uint8_t list, number;
    std::string played;  // "" for none
    bool bubble;
  } cases[] = {
      {"standard voice", u"0010", false, -1, -1, vbNormal, 1, 3, pk + "/v2010103.wav", true},
      {"list 2", u"0010", false, -1, -1, vbNormal, 2, 3, pk + "/v2010203.wav", true},
      {"Cantonese pack with its file", u"0021", true, -1, -1, vbNormal, 1, 3, pack + "/v2010103.wav", true},
      {"Cantonese pack without the file", u"0021", false, -1, -1, vbNormal, 1, 3, pk + "/v2010103.wav", true},
      {"a code that is no pack", u"..\\x", false, -1, -1, vbNormal, 1, 3, pk + "/v2010103.wav", true},
      {"voice off", u"0010", false, 0, -1, vbNormal, 1, 3, "", true},
      {"sound off", u"0010", false, -1, 0, vbNormal, 1, 3, "", true},
      {"maximised", u"0010", false, -1, -1, vbMaximized, 1, 3, "", false},
      {"phrase 0", u"0010", false, -1, -1, vbNormal, 1, 0, "", false},
      {"past the list", u"0010", false, -1, -1, vbNormal, 1, 9, "", false},
  };
  for (const auto& k : cases) {
    fs::remove_all(common / "0021");
    if (k.packFile) WriteTone(common / "0021" / "v2010103.wav", 660);
    for (Window* w : c.desktop.FindByCaption(u"speakbox")) w->Unload();
    c.players.g_aPlayerInfo[1].voiceCode = k.code;
    c.sound.g_bVoiceOn = k.voiceOn;
    c.sound.g_bSoundOn = k.soundOn;
    t->SetWindowState(k.state);
    size_t before = rec().buffers.size();
    c.forms.Talk().Text1.Clear();
    ShowChat(c, DecodeChat(Incoming(4, u"Bob说道： sender's words", k.list, k.number)));
    if (k.played.empty()) {
      EXPECT_EQ(rec().buffers.size(), before) << k.label;
    } else {
      ASSERT_EQ(rec().buffers.size(), before + 1) << k.label;
      EXPECT_EQ(rec().buffers.back()->file, k.played) << k.label;
      EXPECT_EQ(rec().buffers.back()->channel, 2) << k.label << ": voice channel 1";
      EXPECT_EQ(rec().buffers.back()->volume, -800) << k.label;
    }
    Window* bubble = c.desktop.FindByTag(u"1speak");
    EXPECT_EQ(bubble != nullptr, k.bubble) << k.label;
    if (bubble) {
      auto* box = static_cast<frmSpeakBox*>(bubble);
      EXPECT_EQ(box->labPhrase.Caption(), (k.list == 2 ? kPhrases2 : kPhrases1)[k.number - 1]) << k.label;
      EXPECT_TRUE(box->Visible()) << k.label;
    }
    EXPECT_EQ(History(), std::vector<std::u16string>{u"Bob说道： sender's words"}) << k.label;
    t->SetWindowState(vbNormal);
  }
}

// A seat's bubble whose first showing fails in its resize handler.
struct FailingBubble : frmSpeakBox {
  using frmSpeakBox::frmSpeakBox;
  void Form_Resize() override { Raise(kErrInvalidPropertyValue, "the bubble cannot be sized"); }
};

TEST_F(PhraseTest, AFailingStepSkipsOnlyItself) {
  auto failing = std::make_unique<FailingBubble>(c);
  failing->SetTag(u"1speak");
  auto& box = static_cast<FailingBubble&>(c.desktop.Load(std::move(failing)));
  ShowChat(c, DecodeChat(Incoming(4, u"Bob说道： x", 1, 3)));
  EXPECT_EQ(box.labPhrase.Caption(), kPhrases1[2]) << "the phrase after the failed showing";
  EXPECT_TRUE(box.tmrFadeIn.Enabled());
  ASSERT_EQ(rec().buffers.size(), 1u) << "the voice after the bubble";
  EXPECT_EQ(History(), std::vector<std::u16string>{u"Bob说道： x"});
}

TEST_F(PhraseTest, MinimisedTableGetsNoBubbleAndNoVoice) {
  t->SetWindowState(vbMinimized);
  ShowChat(c, DecodeChat(Incoming(4, u"Bob说道： x", 1, 3)));
  EXPECT_TRUE(rec().buffers.empty());
  EXPECT_TRUE(c.desktop.FindByCaption(u"speakbox").empty());
  EXPECT_EQ(History().size(), 1u);
}

TEST_F(PhraseTest, ThroughTheDispatcherOnlyChatKinds) {
  Frame plugin = Incoming(4, u"plug-in", 1, 3);
  FramePutU32BE(plugin, kFrameChatKind, CHAT_KIND_PLUGIN_260);
  DispatchFrame(c, plugin);
  EXPECT_TRUE(History().empty());
  Frame line = Incoming(4, u"Bob说道： hi", 1, 3);
  DispatchFrame(c, line);
  EXPECT_EQ(History().size(), 1u);
  EXPECT_EQ(rec().buffers.size(), 1u);
}

}  // namespace
}  // namespace qv::test
