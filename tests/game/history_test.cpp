#include "game/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/panel_forms.h"
#include "platform/text/gbk.h"
#include "support/print.h"
#include "tests/game/table_fixture.h"

namespace qv {
namespace {

using Lines = std::vector<std::u16string>;

struct HistoryTable : test::GameTable {
  HistoryTable() {
    c.process.SetAppPath(dir);
    c.dispatch.g_aSheetPlayers[0] = {u"甲", u"bob", u""};
    c.dispatch.g_aSheetPlayers[1] = {u"2", u"", u"19"};
  }
  ~HistoryTable() { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string File() {
    std::ifstream in(dir + "/info.dravik", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Put(const std::string& bytes) { std::ofstream(dir + "/info.dravik", std::ios::binary) << bytes; }
  Score& Sheets() { return c.forms.Score(); }
  std::string dir = [] {
    std::string p = testing::TempDir() + "history_XXXXXX";
    return std::string(mkdtemp(p.data()));
  }();
};

TEST(History, TheBytesOfASmallSection) {
  HistoryTable g;
  Score& s = g.Sheets();
  s.State(0).AddItem(u"房间底金：100金币");
  s.State(0).AddItem(u"");
  s.State(0).SetForeColor(65280);
  s.State(4).AddItem(u"  最终分：5金币");
  s.State(1).SetForeColor(0);
  s.State(2).SetForeColor(255);
  SaveRoundSheet(g.c, 3);
  const std::string expect = TextToGbk(
      u"[juNum:3]\r\n"
      u"name( 0 )=甲\r\nPicIndex( 0 )=2\r\nname( 1 )=bob\r\nPicIndex( 1 )=\r\nname( 2 )=\r\nPicIndex( 2 )=19\r\n"
      u"count( 0 )=2\r\ncount( 0 )( 0 )=房间底金：100金币\r\ncount( 0 )( 1 )=\r\n"
      u"count( 1 )=0\r\ncount( 2 )=0\r\n"
      u"count( 4 )=1\r\ncount( 4 )( 0 )=  最终分：5金币\r\n"
      u"count( 5 )=0\r\ncount( 6 )=0\r\n"
      u"count( 0 ) ForeColor=65280\r\ncount( 1 ) ForeColor=0\r\ncount( 2 ) ForeColor=255\r\n");
  EXPECT_EQ(g.File(), expect);
}

TEST(History, ARoundTripTrimsLinesAndShowsEmptyOnesAsABlank) {
  HistoryTable g;
  Score& s = g.Sheets();
  const Lines sheet = {u"房间底金：100金币", u"     庄家", u"", u"最终分：-5金币"};
  for (const auto& line : sheet) s.State(1).AddItem(line);
  s.State(1).SetForeColor(255);
  s.State(6).AddItem(u"  最终分：-5金币");
  SaveRoundSheet(g.c, 1);
  for (int j : {0, 1, 2, 4, 5, 6}) s.State(j).Clear();
  s.State(1).SetForeColor(7);
  g.c.dispatch.g_aSheetPlayers[0] = {};
  LoadRoundSheet(g.c, 1);
  EXPECT_EQ(s.State(1).Items(), (Lines{u"房间底金：100金币", u"庄家", u" ", u"最终分：-5金币"}));
  EXPECT_EQ(s.State(6).Items(), (Lines{u"最终分：-5金币"}));
  EXPECT_EQ(s.State(1).ForeColor(), 255u);
  EXPECT_EQ(s.ID(0).Caption(), u"甲");
  EXPECT_EQ(s.Tou(0).GetPicture().resourceId, 242);
  EXPECT_EQ(s.Tou(2).GetPicture().resourceId, 259);
  // Hand 0 loads nothing.
  s.ID(0).SetCaption(u"x");
  LoadRoundSheet(g.c, 0);
  EXPECT_EQ(s.ID(0).Caption(), u"x");
}

TEST(History, ASectionOfTwentyLinesLoadedIntoTwentyFive) {
  HistoryTable g;
  Score& s = g.Sheets();
  for (int i = 0; i < 20; ++i) s.State(1).AddItem(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  SaveRoundSheet(g.c, 2);
  for (int i = 0; i < 5; ++i) s.State(1).AddItem(u"more");
  LoadRoundSheet(g.c, 2);
  EXPECT_EQ(s.State(1).ListCount(), 20);
  EXPECT_EQ(s.State(1).List(19), u"line t");
}

TEST(History, AMissingFileOrSectionEndsAtTheFirstList) {
  for (bool fileThere : {false, true}) {
    HistoryTable g;
    if (fileThere) g.Put("[juNum:1]\r\nname( 0 )=x\r\n");
    Score& s = g.Sheets();
    s.ID(0).SetCaption(u"old");
    s.State(0).AddItem(u"kept");
    s.State(0).SetForeColor(9);
    LoadRoundSheet(g.c, 5);
    EXPECT_EQ(s.ID(0).Caption(), u"");
    EXPECT_EQ(s.State(0).Items(), Lines{u"kept"});
    EXPECT_EQ(s.State(0).ForeColor(), 9u);
  }
}

TEST(History, CorruptValuesEndTheLoadOrAreIgnored) {
  struct Case {
    const char* label;
    std::string section;  // after the header
    Lines list0;
    Colour colour0;
    int16_t avatarId;     // resource of Tou(0), 0: left as it was
  } cases[] = {
      {"a count that is not a number", "count( 0 )=abc\r\n", {u"kept"}, 9, 0},
      {"a negative count", "count( 0 )=-3\r\n", {u"kept"}, 9, 0},
      {"a count beyond the cap", "count( 0 )=1001\r\n", {u"kept"}, 9, 0},
      {"a huge count", "count( 0 )=99999999999999999999\r\n", {u"kept"}, 9, 0},
      {"a count of 1000 with no lines", "count( 0 )=1000\r\n", Lines(1000, u" "), 9, 0},
      {"a colour that is not a number", "count( 0 )=1\r\ncount( 0 )( 0 )=a\r\ncount( 1 )=0\r\ncount( 2 )=0\r\ncount( 4 )=0\r\n"
       "count( 5 )=0\r\ncount( 6 )=0\r\ncount( 0 ) ForeColor=red\r\n", {u"a"}, 9, 0},
      {"a colour beyond 24 bits", "count( 0 )=1\r\ncount( 0 )( 0 )=a\r\ncount( 1 )=0\r\ncount( 2 )=0\r\ncount( 4 )=0\r\n"
       "count( 5 )=0\r\ncount( 6 )=0\r\ncount( 0 ) ForeColor=16777216\r\n", {u"a"}, 9, 0},
      {"an empty count( 0 ) before a valid count( 1 ): the load ends there",
       "count( 0 )=\r\ncount( 1 )=1\r\ncount( 1 )( 0 )=b\r\ncount( 2 )=0\r\ncount( 4 )=0\r\ncount( 5 )=0\r\n"
       "count( 6 )=0\r\ncount( 0 ) ForeColor=255\r\n", {u"kept"}, 9, 0},
      {"a count( 0 ) of 0 before a valid count( 1 ): the load goes on",
       "count( 0 )=0\r\ncount( 1 )=1\r\ncount( 1 )( 0 )=b\r\ncount( 2 )=0\r\ncount( 4 )=0\r\ncount( 5 )=0\r\n"
       "count( 6 )=0\r\ncount( 0 ) ForeColor=255\r\n", {}, 255, 0},
      {"avatar numbers outside 0..19", "PicIndex( 0 )=20\r\nPicIndex( 1 )=-1\r\nPicIndex( 2 )=x\r\n", {u"kept"}, 9, 0},
      {"an avatar in range", "PicIndex( 0 )=5\r\n", {u"kept"}, 9, 245},
      {"a line of 1,100 bytes comes back cut",
       "count( 0 )=1\r\ncount( 0 )( 0 )=" + std::string(1100, 'z') + "\r\n", {std::u16string(1023, u'z')}, 9, 0},
  };
  for (const Case& k : cases) {
    HistoryTable g;
    g.Put("[juNum:1]\r\n" + k.section);
    Score& s = g.Sheets();
    s.State(0).AddItem(u"kept");
    s.State(0).SetForeColor(9);
    LoadRoundSheet(g.c, 1);
    EXPECT_EQ(s.State(0).Items(), k.list0) << k.label;
    EXPECT_EQ(s.State(0).ForeColor(), k.colour0) << k.label;
    EXPECT_EQ(s.Tou(0).GetPicture().resourceId, k.avatarId) << k.label;
  }
}

TEST(History, StaleKeysStayAndLinesWithBreaksAreNotWritten) {
  HistoryTable g;
  Score& s = g.Sheets();
  for (int i = 0; i < 3; ++i) s.State(0).AddItem(u"x");
  SaveRoundSheet(g.c, 1);
  s.State(0).Clear();
  s.State(0).AddItem(u"one\r\n[juNum:9]");
  g.c.dispatch.g_aSheetPlayers[0][1] = u"evil\nname( 0 )=forged";
  SaveRoundSheet(g.c, 1);
  const std::string file = g.File();
  EXPECT_NE(file.find("count( 0 )( 2 )=x"), std::string::npos) << "a stale line stays";
  EXPECT_EQ(file.find("[juNum:9]"), std::string::npos);
  EXPECT_EQ(file.find("forged"), std::string::npos);
  EXPECT_NE(file.find("name( 1 )=bob"), std::string::npos) << "the old value stays";
}

// info.dravik that is a link to a file elsewhere is not written through.
TEST(History, ALinkInThePlaceOfTheFileIsNotWrittenThrough) {
  HistoryTable g;
  const std::string outside = g.dir + "/outside.txt";
  std::ofstream(outside, std::ios::binary) << "[juNum:1]\r\nname( 0 )=kept\r\n";
  ASSERT_EQ(symlink(outside.c_str(), (g.dir + "/info.dravik").c_str()), 0);
  g.Sheets().State(0).AddItem(u"x");
  SaveRoundSheet(g.c, 1);
  std::ifstream in(outside, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "[juNum:1]\r\nname( 0 )=kept\r\n");
  struct stat st {};
  ASSERT_EQ(lstat((g.dir + "/info.dravik").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
}  // namespace qv
