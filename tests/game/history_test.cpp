#include "game/history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/panel_forms.h"
#include "game/settlement.h"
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

// A sheet of the size a settlement writes: 105 keys, about 3 kB.
void FillSheets(Score& s, int seed) {
  for (int j : {0, 1, 2, 4, 5, 6}) s.State(j).Clear();
  for (int j : {0, 1, 2}) {
    for (int k = 0; k < 29; ++k) s.State(j).AddItem(u"  房间底金：" + AmountText(seed * 7 + k) + u"金币");
    s.State(j + 4).AddItem(u"  最终分：" + AmountText(-seed) + u"金币");
    s.State(j).SetForeColor(static_cast<Colour>(255 * j));
  }
}

// The file's sections: each header with the bytes up to the next.
std::vector<std::string> SectionsOf(const std::string& file) {
  std::vector<std::string> out;
  for (size_t at = file.find('['); at != std::string::npos;) {
    const size_t next = file.find("\r\n[", at);
    out.push_back(file.substr(at, next == std::string::npos ? std::string::npos : next + 2 - at));
    at = next == std::string::npos ? next : next + 2;
  }
  return out;
}

// Whether every section of the file is whole: its last line ends and it
// has every key a save writes (the three colours come last).
bool EverySectionWhole(const std::string& file) {
  if (file.empty() || file.back() != '\n') return false;
  for (const std::string& section : SectionsOf(file))
    if (section.find("count( 2 ) ForeColor=") == std::string::npos || section.find("name( 0 )=") == std::string::npos)
      return false;
  return true;
}

// A save killed in the middle of adding a section leaves its first keys and
// maybe part of a line: the next save cuts that section off, and the earlier
// sections read as before. A whole last section, and a last section of
// another name, stay.
TEST(History, AnUnfinishedLastRoundIsCutBeforeTheNextSave) {
  HistoryTable g;
  Score& s = g.Sheets();
  for (int n = 1; n <= 3; ++n) {
    FillSheets(s, n);
    SaveRoundSheet(g.c, static_cast<int16_t>(n));
  }
  const std::string whole = g.File();
  const size_t third = whole.find("[juNum:3]");
  ASSERT_NE(third, std::string::npos);
  const std::string firstTwo = whole.substr(0, third);
  struct Case {
    const char* label;
    size_t cut;  // bytes of the third section kept
  } cases[] = {
      {"mid-line", 1000},
      {"at a line end, short of its keys", whole.find("\r\n", third + 1000) + 2 - third},
      {"between CR and LF", whole.find("\r\n", third + 1500) + 1 - third},
      {"the header alone", std::string("[juNum:3]\r\n").size()},
      {"part of the header", 4},
      {"the last line without its end", whole.size() - third - 2},
  };
  for (const Case& k : cases) {
    for (int16_t next : {4, 3, 1}) {
      g.Put(whole.substr(0, third + k.cut));
      FillSheets(s, 40);
      SaveRoundSheet(g.c, next);
      const std::string file = g.File();
      EXPECT_TRUE(EverySectionWhole(file)) << k.label << " " << next;
      if (next != 1) {
        EXPECT_EQ(file.substr(0, third), firstTwo) << k.label;
        EXPECT_EQ(SectionsOf(file).size(), 3u) << k.label;
      }
      for (int16_t n : {1, 2}) {
        FillSheets(s, 99);
        LoadRoundSheet(g.c, n);
        EXPECT_EQ(s.State(0).List(0), next == n ? u"房间底金：280金币" : u"房间底金：" + AmountText(n * 7) + u"金币")
            << k.label << " " << n;
      }
      FillSheets(s, 99);
      LoadRoundSheet(g.c, next);
      EXPECT_EQ(s.State(6).List(0), u"最终分：-40金币") << k.label;
    }
  }
  // Whole last sections stay: a round's, and another name's without a line
  // end (which only gets its end).
  g.Put(whole);
  SaveRoundSheet(g.c, 4);
  EXPECT_EQ(g.File().substr(0, whole.size()), whole);
  g.Put(firstTwo + "[notes]\r\nmine=kept");
  SaveRoundSheet(g.c, 4);
  const std::string notes = firstTwo + "[notes]\r\nmine=kept\r\n[juNum:4]\r\n";
  EXPECT_EQ(g.File().substr(0, notes.size()), notes);
}

// From a player's second session on, a save overwrites the section of the
// same hand number: its bytes are replaced and the rest of the file stays
// byte for byte.
TEST(History, AnOverwriteReplacesOnlyItsRound) {
  HistoryTable g;
  Score& s = g.Sheets();
  for (int n = 1; n <= 4; ++n) {
    FillSheets(s, n);
    SaveRoundSheet(g.c, static_cast<int16_t>(n));
  }
  const std::vector<std::string> before = SectionsOf(g.File());
  ASSERT_EQ(before.size(), 4u);
  FillSheets(s, 123456);  // longer amounts: the section grows
  SaveRoundSheet(g.c, 2);
  std::vector<std::string> after = SectionsOf(g.File());
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]);
  s.State(1).Clear();  // fewer lines: the stale ones stay unread
  SaveRoundSheet(g.c, 2);
  after = SectionsOf(g.File());
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_NE(after[1].find("count( 1 )=0\r\n"), std::string::npos);
  EXPECT_NE(after[1].find("count( 1 )( 28 )="), std::string::npos);
  FillSheets(s, 1);
  LoadRoundSheet(g.c, 2);
  EXPECT_EQ(s.State(1).ListCount(), 0);
  EXPECT_EQ(s.State(0).List(0), u"房间底金：864192金币");
}

// Saves killed at random moments, as a player's machine ends a client in
// the middle of a settlement: afterwards one more save leaves every section
// whole, and no temporary file stays beside the history.
TEST(History, SavesKilledAtRandomLeaveEveryRoundWhole) {
  HistoryTable g;
  Score& s = g.Sheets();
  FillSheets(s, 5);
  std::mt19937 rng(41);
  int16_t next = 1;
  for (int run = 0; run < 30; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // New rounds, and every fourth save an overwrite of an early one.
      for (int16_t n = next;; ++n) {
        SaveRoundSheet(g.c, n);
        if (n % 4 == 0) SaveRoundSheet(g.c, static_cast<int16_t>(n / 4));
      }
    }
    usleep(static_cast<useconds_t>(2000 + rng() % 60000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    next = static_cast<int16_t>(next + 1000);
  }
  SaveRoundSheet(g.c, next);
  const std::string file = g.File();
  EXPECT_TRUE(EverySectionWhole(file));
  const std::vector<std::string> sections = SectionsOf(file);
  EXPECT_GT(sections.size(), 30u);
  for (const std::string& section : sections) {
    const std::string name = section.substr(7, section.find(']') - 7);
    FillSheets(s, 0);
    LoadRoundSheet(g.c, static_cast<int16_t>(std::stoi(name)));
    ASSERT_EQ(s.State(2).ListCount(), 29) << name;
    ASSERT_EQ(s.State(2).List(28), u"房间底金：63金币") << name;
  }
  std::vector<std::string> temps;
  for (const auto& entry : std::filesystem::directory_iterator(g.dir))
    if (entry.path().filename() != "info.dravik") temps.push_back(entry.path().filename());
  EXPECT_EQ(temps, std::vector<std::string>{});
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
