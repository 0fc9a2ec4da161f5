#include "chat_fixture.h"
#include "core/ini_file.h"
#include "table/layout/vos_set.h"

namespace qv::test {
namespace {

struct DialectTest : ChatFixture {
  // A dialect file of n names with d chosen and ids 10, 11, ... (id k =
  // 9 + k) unless given.
  static std::u16string File(int n, int d, const std::vector<std::u16string>& ids = {}) {
    std::u16string s = u"[dialect1]\r\nnum=" + Utf8ToText(std::to_string(n)) + u"\r\n";
    for (int k = 1; k <= n; ++k) s += Utf8ToText(std::to_string(k)) + u"=方言" + Utf8ToText(std::to_string(k)) + u"\r\n";
    size_t m = ids.empty() ? static_cast<size_t>(n) : ids.size();
    s += u"[dialect2]\r\nnum=" + Utf8ToText(std::to_string(m)) + u"\r\n";
    for (size_t k = 1; k <= m; ++k)
      s += Utf8ToText(std::to_string(k)) + u"=" + (ids.empty() ? Utf8ToText(std::to_string(9 + k)) : ids[k - 1]) + u"\r\n";
    s += u"[default]\r\nnum=" + Utf8ToText(std::to_string(d)) + u"\r\n";
    return s;
  }
  void Use(const std::u16string& file) {
    if (Window* w = c.forms.Loaded(u"FrmDialect")) w->Unload();
    c.chat = ChatState{};
    WriteGbk(app / "dialect.ini", file);
    WriteGbk(app / "ann_dialect.ini", file);
    c.login.g_sDialectIniPath = Utf8ToText(app.string()) + u"\\ann_dialect.ini";
  }
  std::vector<int> Shown() {
    std::vector<int> out;
    auto& labels = c.forms.FrmDialect().Lbl_dialect;
    for (int16_t i : labels.Indexes())
      if (labels(i).Visible()) out.push_back(i);
    return out;
  }
  static std::vector<int> Range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(DialectTest, PagesOfTheList) {
  struct Case {
    const char* label;
    int n, d;
    std::vector<int> first, afterDown, afterUp;
    int labels;
  } cases[] = {
      {"one page", 9, 3, Range(0, 8), Range(0, 8), Range(0, 8), 9},
      {"two pages", 10, 3, Range(0, 8), {9}, Range(0, 8), 10},
      {"opens on the chosen page", 15, 12, Range(9, 14), Range(9, 14), Range(0, 8), 15},
      {"too many dialects: no list", 19, 1, {0}, {0}, {0}, 1},
      {"chosen beyond a one-page list", 9, 12, {}, {}, {}, 9},
  };
  for (const auto& k : cases) {
    Use(File(k.n, k.d));
    FrmDialect& f = c.forms.FrmDialect();
    EXPECT_EQ(f.Lbl_dialect.Count(), k.labels) << k.label;
    EXPECT_EQ(Shown(), k.first) << k.label;
    Img_scr_Click(c, 1);
    EXPECT_EQ(Shown(), k.afterDown) << k.label;
    Img_scr_Click(c, 0);
    EXPECT_EQ(Shown(), k.afterUp) << k.label;
    if (k.labels > 1) {
      for (int i = 0; i < k.labels; ++i) {
        EXPECT_EQ(f.Lbl_dialect(i).ForeColor(), i == k.d - 1 ? 255u : 0xFFFFu) << k.label << " label " << i;
        EXPECT_EQ(f.Lbl_dialect(i).Caption(), u"方言" + Utf8ToText(std::to_string(i + 1))) << k.label;
        EXPECT_FLOAT_EQ(f.Lbl_dialect(i).Top(), f.Lbl_dialect(i % 9).Top()) << k.label;
      }
      EXPECT_FLOAT_EQ(f.Lbl_dialect(1).Top(), 480 + 375 + 5.5f) << k.label;
    }
  }
}

TEST_F(DialectTest, DoubleClickAnnouncesAndStoresTheChoice) {
  Use(File(5, 1, {u"10", u"21", u"3", u"1234", u"7"}));
  const std::string templ = Read(app / "dialect.ini");
  FrmDialect& f = c.forms.FrmDialect();
  f.Show();
  Lbl_dialect_DblClick(c, 3);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  const Frame& fr = sent[0];
  EXPECT_EQ(fr[kFrameMsgNo], MSG_CHAT);
  EXPECT_EQ(fr[kFrameSeatFlag], 2);
  EXPECT_EQ(fr[16], 2);
  EXPECT_EQ((std::vector<uint8_t>(fr.begin() + 17, fr.begin() + 21)), (std::vector<uint8_t>{0x00, 0x00, 0x04, 0xD2}));
  EXPECT_EQ((std::vector<uint8_t>(fr.begin() + 236, fr.begin() + 240)), (std::vector<uint8_t>{0x00, 0x00, 0x09, 0x01}));
  for (int i = 0; i < kFrameSize; ++i)
    if (i != 3 && i != 6 && (i < 16 || i > 20) && (i < 236 || i > 239) && i != 260 && i != 261) {
      EXPECT_EQ(fr[i], 0) << i;
    }
  classIniFile own;
  own.INIFileName(c.login.g_sDialectIniPath);
  EXPECT_EQ(own.GetIniKey(u"default", u"num"), u"4");
  EXPECT_EQ(Read(app / "dialect.ini"), templ);
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(c.net.g_bKeepFrameTail, 0);

  // A click only recolours.
  Lbl_dialect_Click(c, 2);
  EXPECT_EQ(f.Lbl_dialect(2).ForeColor(), 255u);
  EXPECT_EQ(f.Lbl_dialect(0).ForeColor(), 0xFFFFu);
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(DialectTest, MalformedChoicesSendAndStoreNothing) {
  struct Case {
    const char* label;
    std::u16string file;
    int16_t index;
  } cases[] = {
      {"empty id", File(3, 1, {u"10", u""}), 1},
      {"no number", File(3, 1, {u"10", u"abc"}), 1},
      {"past 31 bits", File(3, 1, {u"10", u"2147483648"}), 1},
      {"negative", File(3, 1, {u"10", u"-5"}), 1},
      {"id past the list", File(3, 1, {u"10"}), 2},
      {"a label outside the list", File(3, 1), 7},
      {"no list", File(0, 1), 0},
      {"a one-page list chosen on page two", File(9, 12), 0},
  };
  for (const auto& k : cases) {
    c.net.g_iSendReadPos = c.net.g_iSendWritePos = 0;
    Use(k.file);
    const std::string before = Read(app / "ann_dialect.ini");
    Lbl_dialect_DblClick(c, k.index);
    EXPECT_TRUE(Sent().empty()) << k.label;
    EXPECT_EQ(Read(app / "ann_dialect.ini"), before) << k.label;
  }
  // Without dialect.ini the chooser keeps its design label.
  if (Window* w = c.forms.Loaded(u"FrmDialect")) w->Unload();
  fs::remove(app / "dialect.ini");
  EXPECT_EQ(c.forms.FrmDialect().Lbl_dialect.Count(), 1);
  // The per-user file missing: announced, not stored, not created.
  Use(File(3, 1));
  fs::remove(app / "ann_dialect.ini");
  Lbl_dialect_DblClick(c, 1);
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_FALSE(fs::exists(app / "ann_dialect.ini"));
}

TEST_F(DialectTest, HintFollowsTheMouse) {
  Use(File(12, 1));
  FrmDialect& f = c.forms.FrmDialect();
  f.Move(3000, 2000, 4000, 5000);
  frmTiShi& hint = c.forms.frmTiShi();
  struct Case {
    int16_t label;
    float top;
  } cases[] = {{0, 2000 + 350}, {1, 2000 + 350 + 450}, {9, 2000 + 350}, {10, 2000 + 350 + 450}};
  for (const auto& k : cases) {
    Lbl_dialect_MouseMove(c, k.label);
    EXPECT_TRUE(hint.Visible());
    EXPECT_TRUE(hint.Topmost());
    EXPECT_FLOAT_EQ(hint.Left(), 3000 + 1700);
    EXPECT_FLOAT_EQ(hint.Top(), k.top) << k.label;
    EXPECT_EQ(c.sound.g_iDialectHover, k.label);
  }
  // A click on a label while the hint shows gives the hint the focus.
  f.Show();
  f.SetFocus();
  Lbl_dialect_Click(c, 1);
  EXPECT_EQ(c.desktop.ActiveWindow(), &hint);
  FrmDialect_MouseMove(c);
  EXPECT_FALSE(hint.Visible());
  EXPECT_EQ(c.sound.g_iDialectHover, -1);
  // Hidden, it takes nothing.
  f.SetFocus();
  Lbl_dialect_Click(c, 2);
  EXPECT_EQ(c.desktop.ActiveWindow(), &f);
}

TEST_F(DialectTest, SettingsRowOpensOnThePerUserChoice) {
  Use(File(12, 1));
  classIniFile own;
  own.INIFileName(c.login.g_sDialectIniPath);
  own.WriteIniKey(u"default", u"num", u"11");
  c.forms.VosSet().Command2_Click(SETTINGS_ROW_DIALECT);  // the settings row
  FrmDialect& f = c.forms.FrmDialect();
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(Shown(), Range(9, 11));
  EXPECT_EQ(f.Lbl_dialect(10).ForeColor(), 255u);
  EXPECT_EQ(f.Lbl_dialect(0).ForeColor(), 0xFFFFu);
  c.forms.VosSet().Command2_Click(SETTINGS_ROW_DIALECT);  // the settings row
  EXPECT_FALSE(f.Visible());
}

}  // namespace
}  // namespace qv::test
