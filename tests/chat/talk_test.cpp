#include "chat_fixture.h"

namespace qv::test {
namespace {

using TalkTest = ChatFixture;

TEST_F(TalkTest, TickerKeepsTheNewestLineBelow) {
  PushTickerLine(c, u"a");
  EXPECT_EQ(Ticker(0), u"a");
  EXPECT_EQ(Ticker(1), u"(none)");
  PushTickerLine(c, u"b");
  PushTickerLine(c, u"c");
  EXPECT_EQ(Ticker(0), u"b");
  EXPECT_EQ(Ticker(1), u"c");
  EXPECT_EQ(t->Sysmsg(0).ListCount() + t->Sysmsg(1).ListCount(), 2);
}

TEST_F(TalkTest, TickerClicksToggleTheHistoryAndCloseThePhrases) {
  t->Show();
  UiDriver ui(c.desktop);
  t->Sysmsg(0).AddItem(u"x");
  imgword_Click(c, 1);
  ASSERT_TRUE(c.forms.huifu().Visible());
  ASSERT_TRUE(ui.Click(t->Sysmsg(0)));
  EXPECT_FALSE(c.forms.huifu().Visible());
  EXPECT_TRUE(c.forms.Talk().Visible());
  EXPECT_TRUE(c.forms.Talk().Topmost());
  ASSERT_TRUE(ui.Click(t->Sysmsg(1)));
  EXPECT_FALSE(c.forms.Talk().Visible());
  ASSERT_TRUE(ui.Click(t->Lbchat));
  EXPECT_TRUE(c.forms.Talk().Visible());
  // The table's Alt then C only opens.
  OpenTalkWindow(c);
  EXPECT_TRUE(c.forms.Talk().Visible());
}

TEST_F(TalkTest, HistoryWindowAtBothScales) {
  struct Case {
    float scale;
    float width, height;  // twips
    float listLeft, listTop, listWidth, listHeight;  // pixels
    std::u16string picture;
  } cases[] = {
      {1.0f, 4845, 2580, 20, 20.5f, 280, 132, u"chat history"},
      {0.78125f, 3765, 2040, 14, 18.5f, 251 - 30, 136 - 35, u"chat history small"},
  };
  for (const auto& k : cases) {
    if (Window* w = c.forms.Loaded(u"Talk")) w->Unload();
    c.layout.g_dScaleX = c.layout.g_dScaleY = k.scale;
    Talk& talk = c.forms.Talk();
    EXPECT_EQ(talk.Width(), k.width) << k.scale;
    EXPECT_EQ(talk.Height(), k.height) << k.scale;
    EXPECT_EQ(talk.Text1.Left(), k.listLeft) << k.scale;
    EXPECT_EQ(talk.Text1.Top(), k.listTop) << k.scale;
    EXPECT_EQ(talk.Text1.Width(), k.listWidth) << k.scale;
    EXPECT_EQ(talk.Text1.Height(), k.listHeight) << k.scale;
    EXPECT_EQ(talk.GetPicture().designName, k.picture) << k.scale;
    EXPECT_FLOAT_EQ(talk.Left(), 1500 + 120 + 0.3f * 15360) << k.scale;
    EXPECT_FLOAT_EQ(talk.Top(), 600 + 300 + 0.685f * 11520) << k.scale;
    EXPECT_EQ(talk.Alpha(), 200) << k.scale;
  }
}

TEST_F(TalkTest, TranslucentOnlyOnVersionsFiveAndSix) {
  struct Case {
    int32_t platform, major;
    bool talk, dialect;
  } cases[] = {{2, 5, true, true}, {2, 6, true, false}, {2, 4, false, false}, {1, 5, false, false}, {2, 10, false, false}};
  for (const auto& k : cases) {
    for (const char16_t* n : {u"Talk", u"huifu", u"FrmDialect", u"frmTiShi"})
      if (Window* w = c.forms.Loaded(n)) w->Unload();
    c.desktop.screen.platformId = k.platform;
    c.desktop.screen.majorVersion = k.major;
    EXPECT_EQ(c.forms.Talk().Layered(), k.talk) << k.major;
    EXPECT_EQ(c.forms.huifu().Layered(), k.talk) << k.major;
    EXPECT_EQ(c.forms.FrmDialect().Layered(), k.dialect) << k.major;
    EXPECT_EQ(c.forms.frmTiShi().Layered(), k.dialect) << k.major;
  }
}

TEST_F(TalkTest, AltThenCInTheHistoryCloses) {
  struct Case {
    std::vector<int16_t> keys;
    bool closes;
  } cases[] = {{{18, 67}, true}, {{67}, false}, {{18, 65, 67}, false}, {{67, 18}, true}, {{18, 18, 67}, true}};
  for (const auto& k : cases) {
    Talk& talk = c.forms.Talk();
    talk.Show();
    c.core.g_aAltKeyState = {0, 0};
    for (int16_t key : k.keys) {
      int16_t code = key;
      talk.Text1.RaiseKeyDown(code, 0);
    }
    EXPECT_EQ(!talk.Visible(), k.closes) << k.keys.size();
  }
}

TEST_F(TalkTest, PhraseButtonsOpenSwitchAndClose) {
  t->Show();
  huifu& h = c.forms.huifu();
  c.forms.Talk().Show();
  imgword_Click(c, 2);
  EXPECT_FALSE(c.forms.Talk().Visible());
  EXPECT_TRUE(h.Visible());
  EXPECT_TRUE(h.List2.Visible());
  EXPECT_FALSE(h.List1.Visible());
  imgword_Click(c, 1);  // switches without closing
  EXPECT_TRUE(h.Visible());
  EXPECT_TRUE(h.List1.Visible());
  EXPECT_FALSE(h.List2.Visible());
  imgword_Click(c, 1);
  EXPECT_FALSE(h.Visible());
}

TEST_F(TalkTest, PhraseButtonPictures) {
  struct Case {
    float scale;
    int32_t hover, pressed;
  } cases[] = {{1.0f, 518, 410}, {0.78125f, 522, 412}};
  for (const auto& k : cases) {
    c.layout.g_dScaleX = k.scale;
    c.interaction.g_bWord1Hover = 0;
    t->imgword1.SetPicture(Picture{});
    imgword_MouseDown(c, 1);  // not hovering yet: nothing
    EXPECT_EQ(t->imgword1.GetPicture().resourceId, 0);
    imgword_MouseMove(c, 1);
    EXPECT_EQ(t->imgword1.GetPicture().resourceId, k.hover);
    t->imgword1.SetPicture(Picture{});
    imgword_MouseMove(c, 1);  // further moves load nothing
    EXPECT_EQ(t->imgword1.GetPicture().resourceId, 0);
    imgword_MouseDown(c, 1);
    EXPECT_EQ(t->imgword1.GetPicture().resourceId, k.pressed);
    imgword_MouseUp(c, 1);
    EXPECT_EQ(t->imgword1.GetPicture().resourceId, k.hover);
  }
}

struct PhraseSendTest : ChatFixture {
  void Pick(int list, int item) {
    huifu& h = c.forms.huifu();
    (list == 2 ? h.List2 : h.List1).SetListIndex(item);
  }
};

TEST_F(PhraseSendTest, ChatIniIsReadOnceWithItsCountsKeptInRange) {
  struct Case {
    const char* label;
    std::string file;
    std::vector<std::u16string> list1;
    size_t list2Count;
  } cases[] = {
      {"three phrases, a missing key, GBK text", "[Phrase1]\r\nnum=3\r\n1=\xC4\xE3\xBA\xC3\r\n3=c\r\n[Phrase2]\r\nnum=abc\r\n",
       {u"你好", u"", u"c"}, 0},
      {"a count past a byte", "[Phrase1]\r\nnum=300\r\n[Phrase2]\r\nnum=2.6\r\n", std::vector<std::u16string>(255), 3},
      {"a count beyond 16 bits", "[Phrase1]\r\nnum=70000\r\n[Phrase2]\r\nnum=-4\r\n", std::vector<std::u16string>(255), 0},
      {"a count no double holds", "[Phrase1]\r\nnum=1e999\r\n", {}, 0},
      {"no such file", "", {}, 0},
  };
  for (const auto& k : cases) {
    if (Window* w = c.forms.Loaded(u"huifu")) w->Unload();
    fs::remove(app / "chat.ini");
    if (!k.file.empty()) std::ofstream(app / "chat.ini", std::ios::binary) << k.file;
    huifu& h = c.forms.huifu();
    EXPECT_EQ(h.List1.Items(), k.list1) << k.label;
    EXPECT_EQ(h.List2.Items().size(), k.list2Count) << k.label;
    EXPECT_FALSE(h.Visible()) << k.label;
  }
}

TEST_F(PhraseSendTest, DoubleClickSendsThePhrase) {
  struct Case {
    const char* label;
    int list, item;
    std::u16string box;
    int16_t whisperSeat;
    std::u16string text;
    uint8_t b9, b11, b13, b15;
  } cases[] = {
      {"list 1, second phrase", 1, 1, u"", 0, u"Ann说道： 你好", 1, 0, 0, 2},
      {"list 2", 2, 2, u"", 0, u"Ann说道： 别吵了", 2, 0, 97, 3},
      {"whisper to a described seat", 2, 0, u"你对Bob说 ：x", 4, u"大家好", 2, 4, 97, 1},
      {"whisper to a seat without a flag", 2, 0, u"你对Bob说 ：", 0, u"Ann对Bob说 ：大家好", 2, 0, 97, 1},
  };
  for (const auto& k : cases) {
    c.net.g_iSendReadPos = c.net.g_iSendWritePos = 0;
    c.chat.g_sWhisperPrefix = k.box.empty() ? u"" : u"你对Bob说 ：";
    c.chat.g_iWhisperSeat = k.whisperSeat;
    t->Chat.SetText(k.box);
    c.forms.huifu().Show();
    Pick(k.list, k.item);
    huifu_ListDblClick(c, k.list);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << k.label;
    EXPECT_EQ(TextOf(sent[0]), k.text) << k.label;
    EXPECT_EQ(sent[0][kFramePhraseList], k.b9) << k.label;
    EXPECT_EQ(sent[0][kFrameWhisperSeat], k.b11) << k.label;
    EXPECT_EQ(sent[0][kFramePhraseMark], k.b13) << k.label;
    EXPECT_EQ(sent[0][kFramePhraseNo], k.b15) << k.label;
    EXPECT_EQ(t->Chat.Text(), u"") << k.label;
    EXPECT_EQ(c.chat.g_sWhisperPrefix, u"") << k.label;
    EXPECT_FALSE(c.forms.huifu().Visible()) << k.label;
  }
}

TEST_F(PhraseSendTest, CriticalMomentsRefuseThePhrase) {
  struct Case {
    int16_t extra, cards;
    bool blocked;
  } cases[] = {{1, 6, true}, {1, 1, true}, {1, 7, false}, {1, 0, false}, {0, 3, false}};
  for (const auto& k : cases) {
    c.net.g_iSendReadPos = c.net.g_iSendWritePos = 0;
    t->Sysmsg(0).Clear();
    t->Sysmsg(1).Clear();
    c.forms.Talk().Text1.Clear();
    c.game.g_iExtraCodeCount = k.extra;
    c.game.custom[0].cardCount = k.cards;
    c.chat.g_sWhisperPrefix = u"你对Bob说 ：";
    t->Chat.SetText(u"你对Bob说 ：");
    Pick(1, 0);
    huifu_ListDblClick(c, 1);
    EXPECT_EQ(Sent().size(), k.blocked ? 0u : 1u) << k.extra << "," << k.cards;
    EXPECT_EQ(Ticker(0), k.blocked ? kPhraseBlockedLine : u"(none)") << k.extra << "," << k.cards;
    EXPECT_TRUE(History().empty());  // the ticker only
    if (k.blocked) {
      EXPECT_EQ(t->Chat.Text(), u"你对Bob说 ：");
      EXPECT_EQ(c.chat.g_sWhisperPrefix, u"你对Bob说 ：");
    }
  }
}

TEST_F(PhraseSendTest, NothingSelectedSendsNothingAndAClickShowsTheFullText) {
  huifu& h = c.forms.huifu();
  h.Show();
  huifu_ListDblClick(c, 1);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(h.Visible());
  h.List2.SetListIndex(7);
  EXPECT_EQ(h.List2.ToolTipText(), u"合作愉快");
}

}  // namespace
}  // namespace qv::test
