#include "game/history.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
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
  // Then the room for a longer overwrite: an eighth of the text in blanks
  // and a line end, which reads pass over.
  EXPECT_EQ(g.File(), expect + std::string(expect.size() / 8 - 2, ' ') + "\r\n");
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
      {"the last key line without its end", whole.find("\r\n", whole.rfind("ForeColor=")) - third},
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
  // A cut in the room after the keys leaves the round whole.
  g.Put(whole.substr(0, whole.size() - 1));
  SaveRoundSheet(g.c, 4);
  EXPECT_EQ(g.File().substr(0, whole.size()), whole);
  g.Put(firstTwo + "[notes]\r\nmine=kept");
  SaveRoundSheet(g.c, 4);
  const std::string notes = firstTwo + "[notes]\r\nmine=kept\r\n[juNum:4]\r\n";
  EXPECT_EQ(g.File().substr(0, notes.size()), notes);
}

// A sheet of `lines` lines in each of the three sheets, its amounts of
// `digits` digits, the hand's `tag` in its first line: a load shows whether
// it is whole (every line of one sheet).
void FillVaried(Score& s, int lines, int digits, int tag) {
  const std::u16string amount(static_cast<size_t>(digits), u'8');
  for (int j : {0, 1, 2, 4, 5, 6}) s.State(j).Clear();
  for (int j : {0, 1, 2}) {
    s.State(j).AddItem(u"局 " + AmountText(tag) + u" " + AmountText(lines) + u" " + AmountText(digits));
    for (int k = 1; k < lines; ++k) s.State(j).AddItem(u"  房间底金：" + amount + u"金币");
    s.State(j + 4).AddItem(u"  最终分：-" + amount + u"金币");
    s.State(j).SetForeColor(static_cast<Colour>(100 + j));
  }
}

// Whether hand n loads as a whole sheet of FillVaried (of hand `tag` when
// given): the tag, line count and digits of its first line match the rest.
::testing::AssertionResult LoadsWhole(HistoryTable& g, int16_t n, int tag = -1) {
  Score& s = g.Sheets();
  for (int j : {0, 1, 2, 4, 5, 6}) s.State(j).Clear();
  LoadRoundSheet(g.c, n);
  const std::u16string first = s.State(2).ListCount() > 0 ? s.State(2).List(0) : u"";
  int t = 0, lines = 0, digits = 0;
  if (std::sscanf(TextToUtf8(first).c_str(), "局 %d %d %d", &t, &lines, &digits) != 3)
    return ::testing::AssertionFailure() << "hand " << n << ": no sheet (" << TextToUtf8(first) << ")";
  const std::u16string amount(static_cast<size_t>(digits), u'8');
  for (int j : {0, 1, 2}) {
    const Lines& items = s.State(j).Items();
    bool whole = static_cast<int>(items.size()) == lines && items[0] == first &&
                 s.State(j).ForeColor() == static_cast<Colour>(100 + j) &&
                 s.State(j + 4).Items() == Lines{u"最终分：-" + amount + u"金币"};
    for (int k = 1; whole && k < lines; ++k) whole = items[static_cast<size_t>(k)] == u"房间底金：" + amount + u"金币";
    if (!whole) return ::testing::AssertionFailure() << "hand " << n << ": sheet " << j << " is not of one save";
  }
  if (tag >= 0 && t != tag) return ::testing::AssertionFailure() << "hand " << n << ": tag " << t << ", not " << tag;
  return ::testing::AssertionSuccess();
}

// As LoadsWhole, read as the next run reads the file: from a thread of its
// own, which keeps none of this one's files parsed or indexed, so the first
// header of the hand's name in the file answers.
::testing::AssertionResult LoadsWholeAfresh(HistoryTable& g, int16_t n, int tag) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  std::thread([&] { result = LoadsWhole(g, n, tag); }).join();
  return result;
}

// The length of the text of the section whose header is at `at`: up to its
// last line that is not blank.
size_t TextSize(const std::string& file, size_t at) {
  size_t end = file.find("\n[", at);
  end = end == std::string::npos ? file.size() : end + 1;
  return file.find_last_not_of(" \r\n", end - 1) + 3 - at;  // its CRLF
}

// Where the file's header of hand n is.
size_t HeaderOf(const std::string& file, int n) { return file.find("[juNum:" + std::to_string(n) + "]"); }

// From a player's second session on, a save overwrites the section of the
// same hand number. A shorter text, or one a little longer, stays in the
// section's bytes (blanks after it) and no other byte of the file moves; a
// text grown past its room moves to the end and its old bytes become
// blanks, which no read takes for a header or a key. A file from elsewhere
// whose hand stands twice is written whole, as the key-by-key writes would
// leave it: the first section of the name takes the new text, later ones
// stay as they are, so whoever reads the whole file finds the new text.
TEST(History, AnOverwriteStaysInItsBytesOrMovesToTheEnd) {
  struct Case {
    const char* label;
    int lines, digits;
    bool inPlace;
    bool copies = false;  // old copies of the hand after hand 3 and at the end
  } cases[] = {
      {"shorter: fewer lines, shorter amounts", 10, 2, true},
      {"a little longer: amounts of one more digit", 20, 7, true},
      {"longer than its room: more lines", 29, 6, false},
      {"much longer: long amounts", 25, 40, false},
      {"longer than its room, its name twice more in the file", 29, 6, false, true},
  };
  for (const Case& k : cases) {
    HistoryTable g;
    Score& s = g.Sheets();
    for (int n = 1; n <= 4; ++n) {
      FillVaried(s, 20, 6, n);
      SaveRoundSheet(g.c, static_cast<int16_t>(n));
    }
    if (k.copies) {
      const std::string file = g.File();
      const std::string copy = file.substr(HeaderOf(file, 2), HeaderOf(file, 3) - HeaderOf(file, 2));
      g.Put(file.substr(0, HeaderOf(file, 4)) + copy + file.substr(HeaderOf(file, 4)) + copy);
    }
    const std::string before = g.File();
    const size_t at = HeaderOf(before, 2), next = HeaderOf(before, 3);
    FillVaried(s, k.lines, k.digits, 22);
    SaveRoundSheet(g.c, 2);
    const std::string after = g.File();
    EXPECT_EQ(after.substr(0, at), before.substr(0, at)) << k.label;
    if (k.copies) {
      EXPECT_EQ(HeaderOf(after, 2), at) << k.label;
      ASSERT_GT(after.size(), before.size()) << k.label;
      // The bytes after the first copy are those after it before.
      EXPECT_TRUE(after.substr(after.size() - (before.size() - next)) == before.substr(next)) << k.label;
    } else if (k.inPlace) {
      EXPECT_EQ(after.size(), before.size()) << k.label;
      EXPECT_EQ(HeaderOf(after, 2), at) << k.label;
      EXPECT_EQ(after.substr(next), before.substr(next)) << k.label;
    } else {
      EXPECT_EQ(after.substr(at, next - at).find_first_not_of(" \r\n"), std::string::npos) << k.label;
      EXPECT_EQ(after.substr(next, before.size() - next), before.substr(next)) << k.label;
      EXPECT_EQ(HeaderOf(after, 2), before.size()) << k.label;
      EXPECT_EQ(after.find("[juNum:2]", before.size() + 1), std::string::npos) << k.label;
    }
    for (int16_t n = 1; n <= 4; ++n) {
      EXPECT_TRUE(LoadsWhole(g, n, n == 2 ? 22 : n)) << k.label;
      EXPECT_TRUE(LoadsWholeAfresh(g, n, n == 2 ? 22 : n)) << k.label;
    }
    // Stale lines of the longer sheet stay unread behind the count.
    FillVaried(s, 3, 1, 23);
    SaveRoundSheet(g.c, 2);
    EXPECT_TRUE(LoadsWhole(g, 2, 23)) << k.label;
    EXPECT_EQ(s.State(1).ListCount(), 3) << k.label;
    EXPECT_TRUE(LoadsWholeAfresh(g, 2, 23)) << k.label;
    for (int16_t n : {1, 3, 4}) EXPECT_TRUE(LoadsWhole(g, n, n)) << k.label;
  }
}

// Many sessions, each starting again at hand 1 with sheets of any length
// (5 to 29 lines, amounts of 1 to 9 digits): every round reads back as last
// saved, and the file stops growing. A section moves only when its text
// outgrows every room it had, the blanks it leaves become room of the
// section before it, and the stale lines of a longer sheet stay in a
// section, so its text soon keeps within its bytes: the file levels off
// under two and a half times the sections' largest text (with its room).
TEST(History, ManySessionsOfOverwritesStayBounded) {
  HistoryTable g;
  Score& s = g.Sheets();
  FillVaried(s, 29, 9, 0);
  SaveRoundSheet(g.c, 1);
  const size_t largest = g.File().size();
  std::mt19937 rng(40);
  constexpr int kHands = 40;
  int last[kHands + 1] = {};
  size_t halfway = 0;
  for (int session = 0; session < 100; ++session) {
    const int hands = 10 + static_cast<int>(rng() % (kHands - 9));
    for (int n = 1; n <= hands; ++n) {
      FillVaried(s, 5 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 9), session * 100 + n);
      SaveRoundSheet(g.c, static_cast<int16_t>(n));
      last[n] = session * 100 + n;
    }
    if (session == 49) halfway = g.File().size();
  }
  const std::string file = g.File();
  for (int n = 1; n <= kHands; ++n) {
    if (last[n] == 0) continue;
    ASSERT_TRUE(LoadsWhole(g, static_cast<int16_t>(n), last[n]));
    // Every header is of one hand: the moved ones left no second.
    EXPECT_EQ(file.find("[juNum:" + std::to_string(n) + "]", HeaderOf(file, n) + 1), std::string::npos) << n;
  }
  EXPECT_LT(file.size(), 5 * kHands * largest / 2) << "a section's largest text and room: " << largest;
  EXPECT_LT(file.size(), halfway + halfway / 5) << "after 50 sessions " << halfway;
}

// A save killed in the middle of an overwrite: the new text was added to the
// end first, then written over the old bytes (or the old bytes blanked), then
// the added copy cut off. Whatever byte the kill stopped at, the next save
// (of another hand) finishes the step: every round reads whole, the
// overwritten one as its new sheet.
TEST(History, AnOverwriteKilledOnTheWayIsFinishedByTheNextSave) {
  for (const bool fits : {true, false}) {
    HistoryTable g;
    Score& s = g.Sheets();
    for (int n = 1; n <= 4; ++n) {
      FillVaried(s, 20, 6, n);
      SaveRoundSheet(g.c, static_cast<int16_t>(n));
    }
    const std::string before = g.File();
    const size_t at = HeaderOf(before, 2), next = HeaderOf(before, 3);
    fits ? FillVaried(s, 12, 5, 22) : FillVaried(s, 29, 9, 22);
    SaveRoundSheet(g.c, 2);
    const std::string after = g.File();
    // The copy added first: the new section's text (and room when it moves).
    const std::string added = fits ? after.substr(at, TextSize(after, at)) : after.substr(before.size());
    const size_t textSize = TextSize(added, 0);
    const std::string old = before.substr(at, next - at);
    const std::string now = after.substr(at, next - at);  // the new text and blanks, or blanks
    struct State {
      std::string label, bytes;
      bool isNew;  // hand 2 reads as the new sheet
    };
    std::vector<State> states;
    for (size_t cut : {size_t{0}, size_t{1}, size_t{9}, size_t{400}, old.size() / 2, old.size() - 1, old.size()})
      states.push_back({"in place, " + std::to_string(cut) + " bytes written",
                        before.substr(0, at) + now.substr(0, cut) + old.substr(cut) + before.substr(next) + added, true});
    for (size_t cut : {size_t{5}, textSize / 2, textSize - 3})
      states.push_back({"the copy cut at " + std::to_string(cut), before + added.substr(0, cut), false});
    if (!fits) states.push_back({"the copy cut in its room", before + added.substr(0, textSize + 3), true});
    for (const State& k : states) {
      g.Put(k.bytes);
      FillVaried(s, 15, 3, 5);
      SaveRoundSheet(g.c, 5);
      for (int16_t n = 1; n <= 5; ++n)
        EXPECT_TRUE(LoadsWhole(g, n, n == 2 && k.isNew ? 22 : n)) << k.label << (fits ? " (fits)" : " (moves)");
      const std::string file = g.File();
      EXPECT_EQ(file.find("[juNum:2]", HeaderOf(file, 2) + 1), std::string::npos) << k.label;
      if (k.isNew && fits) {
        EXPECT_EQ(file.substr(0, before.size()), after) << k.label;
      }
    }
  }
}

// Overwrites of random lengths killed at random moments: after each kill
// one more save leaves every round whole, each as one of its sheets.
TEST(History, OverwritesKilledAtRandomLeaveEveryRoundWhole) {
  HistoryTable g;
  Score& s = g.Sheets();
  for (int n = 1; n <= 20; ++n) {
    FillVaried(s, 20, 6, n);
    SaveRoundSheet(g.c, static_cast<int16_t>(n));
  }
  std::mt19937 rng(44);
  for (int run = 0; run < 20; ++run) {
    const unsigned seed = rng();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::mt19937 r(seed);
      for (int i = 0;; ++i) {
        FillVaried(s, 3 + static_cast<int>(r() % 27), 1 + static_cast<int>(r() % 12), 1000 + i);
        SaveRoundSheet(g.c, static_cast<int16_t>(1 + r() % 20));
      }
    }
    usleep(static_cast<useconds_t>(1000 + rng() % 30000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    FillVaried(s, 10, 3, 21);
    SaveRoundSheet(g.c, 21);
    for (int16_t n = 1; n <= 21; ++n) ASSERT_TRUE(LoadsWhole(g, n)) << "run " << run;
    const std::string file = g.File();
    for (int n = 1; n <= 21; ++n)
      ASSERT_EQ(file.find("[juNum:" + std::to_string(n) + "]", HeaderOf(file, n) + 1), std::string::npos) << run;
  }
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
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // New rounds, and every fourth save an overwrite of an early one; the
      // first whole round is told, so that however slow the machine each
      // run adds one.
      for (int16_t n = next;; ++n) {
        SaveRoundSheet(g.c, n);
        if (n == next) [[maybe_unused]] ssize_t told = write(saved[1], "s", 1);
        if (n % 4 == 0) SaveRoundSheet(g.c, static_cast<int16_t>(n / 4));
      }
    }
    close(saved[1]);
    pollfd first{saved[0], POLLIN, 0};
    EXPECT_EQ(poll(&first, 1, 120000), 1) << "run " << run << ": no round saved";
    close(saved[0]);
    usleep(static_cast<useconds_t>(rng() % 60000));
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
