#include "props/prop_library.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>

#include "props/props_fixture.h"

namespace qv::test {
namespace {

ClientOptions In(const PluginFolder& folder) {
  ClientOptions o;
  o.workingFolder = folder.root.string();
  return o;
}

void Launch(Client& c) {
  c.launch.g_sCmdUser = u"alice";
  c.launch.g_sCmdPassword = u"secret";
  c.launch.g_iPluginArg = 7;
}

TEST(PropLibraryTest, APluginThatCannotBeUsedLeavesPropsUnavailable) {
  struct Case {
    const char* label;
    std::string library;  // copied in as plugin/tools/PropDll.so; "" none
    bool garbage = false;  // a file that is no library
  };
  const Case cases[] = {
      {"no library", ""},
      {"a file that is no library", "", true},
      {"no entry", StandIn("PropDll-no-entry")},
      {"another version", StandIn("PropDll-other-version")},
      {"a null member", StandIn("PropDll-null-member")},
  };
  for (const Case& k : cases) {
    PluginFolder folder(k.library);
    if (k.garbage) std::ofstream(folder.root / "plugin/tools/PropDll.so") << "not a library\n";
    PropsTable t(In(folder));
    Launch(t.c);
    EXPECT_FALSE(StartPropPlugin(t.c)) << k.label;
    EXPECT_EQ(t.c.props.Prop_GameDllState, PROP_STATE_UNAVAILABLE) << k.label;
    EXPECT_FALSE(t.c.props.g_oPropDll) << k.label;
    EXPECT_FALSE(t.c.props.g_bPropReady) << k.label;
    EXPECT_TRUE(t.Table().Bank.Visible()) << k.label;
    EXPECT_TRUE(t.Table().KeyPreview()) << k.label;
    EXPECT_TRUE(folder.Journal().empty()) << k.label;  // nothing of it ran
    // Unavailable stays: a later start does not try again.
    EXPECT_FALSE(StartPropPlugin(t.c)) << k.label;
    EXPECT_FALSE(t.c.props.g_oPropDll) << k.label;
  }
}

TEST(PropLibraryTest, TheStandInStartsWithTheTablesArgumentsAtBothScales) {
  struct Case {
    const char* label;
    float scale;
    bool chests;
    const char* initdll;
    int16_t state;
  };
  const Case cases[] = {
      {"full scale, chests", 1.0f, true, "Initdll alice secret DLL window davuvurazu self 1 7 1 6", 2},
      {"small scale, chests", 0.78125f, true, "Initdll alice secret DLL window davuvurazu self 2 7 1 6", 2},
      {"full scale, no chests", 1.0f, false, "Initdll alice secret DLL window davuvurazu self 1 7 1 6", 1},
  };
  for (const Case& k : cases) {
    PluginFolder folder(StandIn(), k.chests ? "baoinfo 1\nanim 50 10\nchestsize 40 30\nprizesize 20 20\n"
                                            : "baoinfo 0\n");
    PropsTable t(In(folder));
    Launch(t.c);
    t.c.layout.g_dScaleY = k.scale;
    EXPECT_TRUE(StartPropPlugin(t.c)) << k.label;
    EXPECT_EQ(t.c.props.Prop_GameDllState, k.state) << k.label;
    EXPECT_TRUE(t.c.props.g_bPropReady) << k.label;
    const auto j = folder.Journal();
    ASSERT_GE(j.size(), 3u) << k.label;
    EXPECT_EQ(j[0], "create") << k.label;
    EXPECT_EQ(j[1], k.initdll) << k.label;
    EXPECT_EQ(j[2], k.chests ? "GetBaoInfo 1" : "GetBaoInfo 0") << k.label;
    if (k.chests) {
      EXPECT_EQ(t.c.props.chestLayout.chestPic.width, 40) << k.label;
      EXPECT_EQ(t.c.props.chestLayout.chestPic.height, 30) << k.label;
      EXPECT_EQ(t.c.props.chestLayout.chestPic.Pixel(3, 4), 0x00206090u) << k.label;
    }
    MainForm& table = t.Table();
    EXPECT_EQ(table.ImgProp.Indexes(), (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << k.label;
    for (int16_t i : table.ImgProp.Indexes()) {
      EXPECT_FALSE(table.ImgProp(i).Visible()) << k.label << " " << i;
      EXPECT_FALSE(table.ImgProp(i).Enabled()) << k.label << " " << i;
    }
  }
}

TEST(PropLibraryTest, AFailedInitdllDestroysTheObjectAndTheNextStartCreatesAnew) {
  PluginFolder folder(StandIn(), "initdll 0\n");
  PropsTable t(In(folder));
  Launch(t.c);
  EXPECT_FALSE(StartPropPlugin(t.c));
  EXPECT_EQ(t.c.props.Prop_GameDllState, PROP_STATE_OFF);
  EXPECT_FALSE(t.c.props.g_oPropDll);
  EXPECT_FALSE(t.c.props.g_bPropReady);
  EXPECT_FALSE(StartPropPlugin(t.c));
  const auto j = folder.Journal();
  const std::vector<std::string> want = {
      "create", "Initdll alice secret DLL window davuvurazu self 1 7 1 6", "destroy",
      "create", "Initdll alice secret DLL window davuvurazu self 1 7 1 6", "destroy"};
  EXPECT_EQ(j, want);
}

TEST(PropLibraryTest, AStopKeepsTheObjectAndTheNextStartInitialisesItAgain) {
  PluginFolder folder(StandIn(), "baoinfo 1\nanim 50 10\n");
  PropsTable t(In(folder));
  Launch(t.c);
  ASSERT_TRUE(StartPropPlugin(t.c));
  StopPropPlugin(t.c, 0);
  EXPECT_EQ(t.c.props.Prop_GameDllState, PROP_STATE_OFF);
  EXPECT_EQ(t.Table().ImgProp.Indexes(), (std::vector<int16_t>{0}));
  StopPropPlugin(t.c, 0);  // stopped: nothing
  ASSERT_TRUE(StartPropPlugin(t.c));
  EXPECT_EQ(t.c.props.Prop_GameDllState, PROP_STATE_CHESTS);
  EXPECT_EQ(t.Table().ImgProp.Count(), 10);
  const auto j = folder.Journal();
  const std::vector<std::string> want = {
      "create",     "Initdll alice secret DLL window davuvurazu self 1 7 1 6", "GetBaoInfo 1", "InitExit 0",
      "Initdll alice secret DLL window davuvurazu self 1 7 1 6", "GetBaoInfo 1"};
  EXPECT_EQ(j, want);
}

// An in-process plug-in whose answers the test sets, through the same C
// table a library gives.
constexpr int32_t kUntouched = INT32_MIN;
struct Answers {
  int16_t kind = 0;
  std::string text = {};
  int32_t textLength = kUntouched;  // the text's own length
  int32_t frameLength = kUntouched;
  int32_t rectLength = kUntouched;
  int32_t pictureWidth = 0, pictureHeight = 0;
  bool leaveText = false;
};
Answers g_answers;

QvPropDllTable BadAnswersTable() {
  QvPropDllTable t{};
  t.version = QV_PROP_ABI_VERSION;
  t.size = sizeof t;
  t.create = [] { return reinterpret_cast<QvPropObject*>(new int(0)); };
  t.destroy = [](QvPropObject* o) { delete reinterpret_cast<int*>(o); };
  t.Initdll = [](QvPropObject*, QvPropText*, QvPropText*, const char*, int32_t, int32_t, const char*, int32_t,
                 QvPropObject*, int16_t*, int16_t*, int16_t, int16_t) -> qv_bool { return 1; };
  t.GetBaoInfo = [](QvPropObject*, int32_t*, int32_t*, int32_t*, int32_t*, int16_t*, QvPropPicture* chest, int32_t*,
                    QvPropPicture*, int32_t*) -> qv_bool {
    chest->width = g_answers.pictureWidth, chest->height = g_answers.pictureHeight;
    return 0;
  };
  t.CheckSendBuff = [](QvPropObject*) -> int16_t { return 1; };
  t.GetSendBuff = [](QvPropObject*, QvPropPicture* pic, QvPropText* text, QvPropBytes* frame, int16_t* kind,
                     QvPropInts* rect, QvPropInts*) {
    const Answers& a = g_answers;
    *kind = a.kind;
    if (!a.leaveText) {
      std::memcpy(text->bytes, a.text.data(), std::min<size_t>(a.text.size(), text->capacity));
      text->length = a.textLength != kUntouched ? a.textLength : static_cast<int32_t>(a.text.size());
    }
    if (a.frameLength != kUntouched) frame->length = a.frameLength;
    if (a.rectLength != kUntouched) rect->length = a.rectLength;
    pic->width = a.pictureWidth, pic->height = a.pictureHeight;
  };
  t.GetScoreInfo = [](QvPropObject*, QvPropText*, double*, QvPropText*) -> int16_t { return 0; };
  t.InitShowEnd = [](QvPropObject*) {};
  t.InitShowNext = [](QvPropObject*, qv_bool) {};
  t.ShowGif = [](QvPropObject*, int16_t, qv_bool) {};
  t.InitExit = [](QvPropObject*, int16_t*) {};
  t.Rec_MSG = [](QvPropObject*, uint8_t*) {};
  t.SetUserinfo = [](QvPropObject*, QvPropText*, QvPropText*, uint8_t*, int16_t*, qv_bool, uint8_t*, QvPropText*,
                     QvPropText*) -> qv_bool { return 1; };
  t.ClearUser = [](QvPropObject*, int16_t) {};
  t.rec_state = [](QvPropObject*, int16_t, qv_bool, int16_t) {};
  t.setbankstate = [](QvPropObject*, int16_t) {};
  t.SetKeyDown = [](QvPropObject*, int16_t*) {};
  t.ShowDravikVideo = [](QvPropObject*, int16_t, qv_bool, int16_t) -> qv_bool { return 0; };
  t.FixBuffPos = [](QvPropObject*) {};
  t.UpdataMyProp = [](QvPropObject*, qv_bool) {};
  return t;
}

TEST(PropLibraryTest, ThePluginsAnswersAreCheckedBeforeTheClientTakesThem) {
  struct Case {
    const char* label;
    Answers answers;
    int16_t kind;            // as the client reads it
    std::u16string text;     // as the client reads it
    int32_t pictureWidth;    // of the output's picture
  };
  const Case cases[] = {
      {"a whole answer", {.kind = 0, .text = "hello"}, 0, u"hello", 0},
      {"text that is not UTF-8", {.kind = 0, .text = "a\xff" "b"}, 0, u"a\uFFFDb", 0},
      {"a text length beyond its buffer", {.kind = 0, .text = "x", .textLength = 1 << 20}, -1, u"before", 0},
      {"a negative text length", {.kind = 0, .text = "x", .textLength = -5}, -1, u"before", 0},
      {"a frame length beyond its buffer", {.kind = 2, .text = "x", .frameLength = 5000}, -1, u"x", 0},
      {"a negative rectangle length", {.kind = 1, .text = "x", .rectLength = -1}, -1, u"x", 0},
      {"the text left alone keeps its value", {.kind = 3, .leaveText = true}, 3, u"before", 0},
      {"a picture of 256 x 256", {.kind = 0, .text = "p", .pictureWidth = 256, .pictureHeight = 256}, 0, u"p", 256},
      // More than one output may hand over: the output stays, its picture goes.
      {"a picture wider than 256", {.kind = 0, .text = "p", .pictureWidth = 257, .pictureHeight = 1}, 0, u"p", 0},
      {"a picture of 1,024 x 1,024", {.kind = 0, .text = "p", .pictureWidth = 1024, .pictureHeight = 1024}, 0, u"p",
       0},
      {"a picture wider than 1,024", {.kind = 0, .text = "p", .pictureWidth = 1025, .pictureHeight = 1}, 0, u"p", 0},
      {"a picture with no height", {.kind = 0, .text = "p", .pictureWidth = 10, .pictureHeight = 0}, 0, u"p", 0},
      {"a picture with a negative side", {.kind = 0, .text = "p", .pictureWidth = -4, .pictureHeight = -4}, 0, u"p",
       0},
  };
  static const QvPropDllTable table = BadAnswersTable();
  for (const Case& k : cases) {
    g_answers = k.answers;
    auto dll = PropDllFromTable(&table);
    ASSERT_TRUE(dll) << k.label;
    PluginOutput out;
    out.g_sPropOutText = u"before";
    dll->GetSendBuff(out);
    EXPECT_EQ(out.g_iPropOutKind, k.kind) << k.label;
    EXPECT_EQ(out.g_sPropOutText, k.text) << k.label;
    EXPECT_EQ(out.g_oPropOutPicture.width, k.pictureWidth) << k.label;
  }
  // The chest layout's pictures go through the same checks, up to 1,024 a side.
  g_answers = {.pictureWidth = 2000, .pictureHeight = 2000};
  auto dll = PropDllFromTable(&table);
  ChestLayout layout;
  EXPECT_FALSE(dll->GetBaoInfo(layout));
  EXPECT_TRUE(layout.chestPic.IsNothing());
  g_answers = {.pictureWidth = 1024, .pictureHeight = 1024};
  EXPECT_FALSE(dll->GetBaoInfo(layout));
  EXPECT_EQ(layout.chestPic.width, 1024);

  QvPropDllTable other = table;
  other.version = QV_PROP_ABI_VERSION + 1;
  EXPECT_FALSE(PropDllFromTable(&other));
  other = table;
  other.Rec_MSG = nullptr;
  EXPECT_FALSE(PropDllFromTable(&other));
  EXPECT_FALSE(PropDllFromTable(nullptr));
}

}  // namespace
}  // namespace qv::test
