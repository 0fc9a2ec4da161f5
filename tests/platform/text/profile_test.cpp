#include "platform/text/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/text/header_lines.h"
#include "support/print.h"

namespace qv {
namespace {

using namespace std::string_literals;

class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "profile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/test.ini";
  }
  void TearDown() override {
    chmod(dir_.c_str(), 0755);
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

  void Put(const std::string& content, const std::string& path = {}) {
    std::ofstream(path.empty() ? path_ : path, std::ios::binary) << content;
  }
  std::optional<std::string> Content(const std::string& path = {}) {
    std::ifstream in(path.empty() ? path_ : path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
  }
  std::string Read(std::string_view section, std::string_view key, std::string_view def = "-") {
    return ReadProfileString(section, key, def, 1024, path_);
  }

  std::string dir_;
  std::string path_;
};

// A file as people and the Windows client leave them: CRLF, comments, a line
// before any section, blanks and case that differ from the caller's, quotes,
// duplicates, GBK names, and no line end after the last line.
const std::string kMixedFile =
    "stray=before any section\r\n"
    "; a comment\r\n"
    "[Video]\r\n"
    "  Enabled = 1 \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Tab\t=\tv\t\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "a=b=c\r\n"
    "no equals sign here\r\n"
    "\r\n"
    "[ video ]\r\n"
    "Enabled=second section\r\n"
    "Other=only in the second\r\n"
    "[\x81\x41]\r\n"
    "k=upper trail byte\r\n"
    "[\x81\x61]\r\n"
    "k=lower trail byte\r\n"
    "[\xD3\xEF\xD1\xD4]\r\n"
    "\xB7\xBD\xD1\xD4=\xC9\xC2\xCE\xF7\r\n"
    "[Last]\r\n"
    "end=no newline";

TEST_F(ProfileTest, FindsKeysWithoutRegardToCaseAndBlanks) {
  Put(kMixedFile);
  struct Case {
    std::string section, key, expected;
  };
  const std::vector<Case> cases = {
      {"video", "enabled", "1"},
      {"  VIDEO ", " ENABLED", "1"},
      {"Video", "Quoted", "  spaced  "},
      {"Video", "Single", "x"},
      {"Video", "Half", "\"open"},
      {"Video", "Empty", ""},
      {"Video", "Tab", "v"},
      {"Video", "dup", "first"},
      {"Video", "a", "b=c"},
      {"Video", "no equals sign here", "-"},
      {"Video", "Other", "-"},            // only the first of two equal sections counts
      {"Video", "stray", "-"},            // lines before the first header are in no section
      {"", "stray", "-"},
      {"\x81\x41", "k", "upper trail byte"},  // trail bytes are not letters
      {"\x81\x61", "K", "lower trail byte"},
      {"\xD3\xEF\xD1\xD4", "\xB7\xBD\xD1\xD4", "\xC9\xC2\xCE\xF7"},
      {"Last", "end", "no newline"},
      {"Missing", "end", "-"},
      {"Video", "missing", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << " / " << c.key;
}

TEST_F(ProfileTest, CutsToTheBufferAndTrimsTheDefault) {
  Put("[s]\nlong=" + std::string(2000, 'x') + "\n");
  EXPECT_EQ(ReadProfileString("s", "long", "", 1024, path_), std::string(1023, 'x'));
  EXPECT_EQ(ReadProfileString("s", "long", "", 1, path_), "");
  EXPECT_EQ(ReadProfileString("s", "long", "", 0, path_), "");
  EXPECT_EQ(ReadProfileString("s", "none", "dflt  \t", 1024, path_), "dflt");
  EXPECT_EQ(ReadProfileString("s", "none", "default", 4, path_), "def");
}

TEST_F(ProfileTest, GivesTheDefaultWhenThereIsNoNormalFile) {
  EXPECT_EQ(Read("s", "k"), "-");
  EXPECT_EQ(ReadProfileString("s", "k", "-", 1024, dir_), "-");  // a folder
  const std::string fifo = dir_ + "/pipe.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(ReadProfileString("s", "k", "-", 1024, fifo), "-");  // must not wait for a writer
  EXPECT_EQ(ReadProfileString("s", "k", "-", 1024, dir_ + "/no/such/folder.ini"), "-");
}

TEST_F(ProfileTest, ReadsBrokenFilesWithoutHarm) {
  struct Case {
    const char* what;
    std::string content, section, key, expected;
  };
  const std::string longLine(1 << 20, 'y');
  const std::vector<Case> cases = {
      {"no section headers", "a=1\nb=2\n", "a", "a", "-"},
      {"LF only", "[s]\nk=v\n", "s", "k", "v"},
      {"empty file", "", "s", "k", "-"},
      {"header without ]", "[s\nk=v", "s", "k", "v"},
      {"text after ]", "[s] junk\nk=v", "s", "k", "v"},
      {"NUL bytes in a value", "[s]\nk=a\0b\n"s, "s", "k", "a\0b"s},
      {"NUL bytes in names", "[s\0t]\nk\0=v\n"s, "s\0t"s, "k\0"s, "v"},
      {"binary junk around", "\xFF\xFE\0\x01[\n\x80]\n[s]\n\xFFk=\x80\n[s]\nk=v\n"s, "s", "k", "-"},
      {"lead byte at the end", "[s]\nk=v\xD6", "s", "k", "v\xD6"},
      {"very long line before the key", "[s]\nx=" + longLine + "\nk=v\n", "s", "k", "v"},
      {"very long value is cut", "[s]\nk=" + longLine, "s", "k", std::string(1023, 'y')},
      {"only a CR", "\r", "s", "k", "-"},
      {"CR at the very end", "[s]\nk=v\r", "s", "k", "v"},
  };
  for (const auto& c : cases) {
    Put(c.content);
    EXPECT_EQ(Read(c.section, c.key), c.expected) << c.what;
  }
}

struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // no file when empty
  std::string section;
  std::optional<std::string> key, value;
  std::optional<std::string> after;  // no file when empty
};

TEST_F(ProfileTest, WritesOnlyTheLineItChanges) {
  const std::string file =
      "; settings\r\n"
      "[Video]\r\n"
      "Enabled = 1\r\n"
      "  ; keep me\r\n"
      "Size=2\r\n"
      "\r\n"
      "[Sound]\r\n"
      "Music=on\r\n";
  const std::vector<WriteCase> cases = {
      {"creates the file and the section", std::nullopt, "Video", "Enabled", "0", "[Video]\r\nEnabled=0\r\n"},
      {"replaces a value, keeping the key as written", file, "VIDEO", "enabled", "0",
       "; settings\r\n[Video]\r\nEnabled =0\r\n  ; keep me\r\nSize=2\r\n\r\n[Sound]\r\nMusic=on\r\n"},
      {"adds a key after the section's last line", file, "video", "Rate", "30",
       "; settings\r\n[Video]\r\nEnabled = 1\r\n  ; keep me\r\nSize=2\r\nRate=30\r\n\r\n[Sound]\r\nMusic=on\r\n"},
      {"adds a key to the last section", file, "Sound", "Volume", "5",
       "; settings\r\n[Video]\r\nEnabled = 1\r\n  ; keep me\r\nSize=2\r\n\r\n[Sound]\r\nMusic=on\r\nVolume=5\r\n"},
      {"adds a section at the end", file, "Chat", "Font", "\xCB\xCE\xCC\xE5", file + "[Chat]\r\nFont=\xCB\xCE\xCC\xE5\r\n"},
      {"writes an empty value", "[s]\nk=v\n", "s", "k", "", "[s]\nk=\n"},
      {"removes a key", file, "Video", "SIZE", std::nullopt,
       "; settings\r\n[Video]\r\nEnabled = 1\r\n  ; keep me\r\n\r\n[Sound]\r\nMusic=on\r\n"},
      {"removes a section with its lines", file, "video", std::nullopt, "",
       "; settings\r\n[Sound]\r\nMusic=on\r\n"},
      {"removing a missing key changes nothing", file, "Video", "None", std::nullopt, file},
      {"removing a missing section changes nothing", file, "None", std::nullopt, "", file},
      {"removing from no file makes no file", std::nullopt, "s", "k", std::nullopt, std::nullopt},
      {"LF file gets LF lines", "[a]\nx=1", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
      {"a last line without a line end gets one", "[s]\nk=v", "s", "n", "w", "[s]\nk=v\nn=w\n"},
      {"a last line ending in a lone CR gets a full line end", "[s]\nk=v\r", "s", "n", "w", "[s]\nk=v\r\nn=w\n"},
      {"a CR before the lone CR stays in the line", "[s]\n[t\r\r", "t", "k", "v", "[s]\n[t\r\r\n[t]\nk=v\n"},
      {"a file of one line ending in CR", "[s]\r", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"empty section gets its first key", "[s]\n[t]\n", "s", "k", "v", "[s]\nk=v\n[t]\n"},
      {"keys before any section stay", "k=v\n", "s", "k", "w", "k=v\n[s]\nk=w\n"},
      {"binary lines and NULs stay", "\xFF\0\x80\n[s]\nk=\0v\n"s, "s", "k", "w", "\xFF\0\x80\n[s]\nk=w\n"s},
      {"only the first of duplicate keys", "[s]\nk=1\nk=2\n", "s", "K", "3", "[s]\nk=3\nk=2\n"},
      {"trail bytes make a different section", "[\x81\x41]\nk=1\n", "\x81\x61", "k", "2",
       "[\x81\x41]\nk=1\n[\x81\x61]\nk=2\n"},
  };
  for (const auto& c : cases) {
    unlink(path_.c_str());
    if (c.before) Put(*c.before);
    std::optional<std::string_view> key, value;
    if (c.key) key = *c.key;
    if (c.value) value = *c.value;
    EXPECT_TRUE(WriteProfileString(c.section, key, value, path_)) << c.what;
    EXPECT_EQ(Content(), c.after) << c.what;
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"test.ini"}) << "no temporary file left";
}

TEST_F(ProfileTest, AFailedWriteChangesNothing) {
  const std::string file = "[s]\r\nk=v\r\nother=keep\r\n";
  struct Case {
    const char* what;
    std::string section, key, value;
    mode_t fileMode, dirMode;
  };
  const std::vector<Case> cases = {
      {"read-only file", "s", "k", "new", 0444, 0755},
      {"read-only folder", "s", "k", "new", 0644, 0555},
      {"line break in the value", "s", "k", "a\nb", 0644, 0755},
      {"CR in the value", "s", "k", "a\rb", 0644, 0755},
      {"] in the section name", "s]x", "k", "v", 0644, 0755},
      {"= in the key name", "s", "k=x", "v", 0644, 0755},
      {"key name that opens a header", "s", "[k", "v", 0644, 0755},
      {"empty key name", "s", " ", "v", 0644, 0755},
  };
  for (const auto& c : cases) {
    chmod(dir_.c_str(), 0755);
    unlink(path_.c_str());
    Put(file);
    chmod(path_.c_str(), c.fileMode);
    chmod(dir_.c_str(), c.dirMode);
    EXPECT_FALSE(WriteProfileString(c.section, std::string_view(c.key), std::string_view(c.value), path_)) << c.what;
    EXPECT_EQ(Content(), file) << c.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{"test.ini"}) << c.what;
  }
  chmod(dir_.c_str(), 0755);
  EXPECT_FALSE(WriteProfileString("s", "k", "v", dir_ + "/missing/test.ini"));
  EXPECT_FALSE(WriteProfileString("s", "k", "v", dir_));  // a folder, not a file
  EXPECT_FALSE(WriteProfileString("s", "k", "v", ""));
}

TEST_F(ProfileTest, KeepsTheFilesModeAndWritesThroughALink) {
  Put("[s]\nk=1\n");
  chmod(path_.c_str(), 0640);
  const std::string link = dir_ + "/link.ini";
  ASSERT_EQ(symlink("test.ini", link.c_str()), 0);
  ASSERT_TRUE(WriteProfileString("s", "k", "2", link));
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Content(), "[s]\nk=2\n");
  // Files of the program's folder refuse the link.
  EXPECT_FALSE(WriteProfileString("s", "k", "3", link, ProfileLinks::kRefuse));
  EXPECT_FALSE(WriteProfileStrings("s", {{"k", "3"}}, link, ProfileLinks::kRefuse));
  EXPECT_EQ(Content(), "[s]\nk=2\n");
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(WriteProfileString("s", "k", "4", path_, ProfileLinks::kRefuse));
  EXPECT_EQ(Content(), "[s]\nk=4\n");
}

// A file read once is kept parsed; it is read again when the name leads to
// another file, or its size or modification time changed. A file changed in
// the last seconds is read every time (a change within the same tick of the
// file system's clock, keeping the size, would not show).
TEST_F(ProfileTest, AFileIsReadAgainOnlyWhenItChanged) {
  struct Case {
    const char* label;
    std::string content;  // put in place of "[s]\nk=aaaa\n"
    bool sameTime;        // the modification time set back to the old one
    bool newFile;         // a new file renamed over the old one
    bool settled;         // the old file's time an hour back
    std::string expect;
  } cases[] = {
      {"rewritten in place, size and time kept", "[s]\nk=bbbb\n", true, false, true, "aaaa"},
      {"rewritten in place, a new time", "[s]\nk=bbbb\n", false, false, true, "bbbb"},
      {"a new size, time kept", "[s]\nk=bbbbb\n", true, false, true, "bbbbb"},
      {"another file renamed over it, size and time kept", "[s]\nk=bbbb\n", true, true, true, "bbbb"},
      {"changed just now, rewritten, size and time kept", "[s]\nk=bbbb\n", true, false, false, "bbbb"},
  };
  for (const Case& k : cases) {
    Put("[s]\nk=aaaa\n");
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    if (k.settled) {
      before.st_mtim.tv_sec -= 3600;
      const timespec old[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), old, 0), 0);
    }
    ASSERT_EQ(Read("s", "k"), "aaaa") << k.label;
    const std::string target = k.newFile ? dir_ + "/new.ini" : path_;
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | (k.newFile ? O_EXCL : O_TRUNC), 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, k.content.data(), k.content.size()), static_cast<ssize_t>(k.content.size()));
    close(fd);
    timespec times[2] = {before.st_atim, before.st_mtim};
    if (!k.sameTime) times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    if (k.newFile) {
      ASSERT_EQ(rename(target.c_str(), path_.c_str()), 0);
    }
    EXPECT_EQ(Read("s", "k"), k.expect) << k.label;
    EXPECT_EQ(ReadProfileSection("s", 1024, path_).Get("k"), k.expect) << k.label;
  }
  // A write replaces the file: the next read sees it. A file that went gives
  // the default.
  ASSERT_TRUE(WriteProfileString("s", "k", "c", path_));
  EXPECT_EQ(Read("s", "k"), "c");
  ASSERT_EQ(unlink(path_.c_str()), 0);
  EXPECT_EQ(Read("s", "k"), "-");
}

// Many keys of a section written at once leave the bytes the same writes
// made one at a time leave; a section read at once answers as the key reads.
TEST_F(ProfileTest, ASectionWrittenAtOnceMatchesKeyByKeyWrites) {
  struct Case {
    const char* label;
    std::optional<std::string> before;  // nothing: no file
  } cases[] = {
      {"no file", std::nullopt},
      {"another section, CRLF", "[other]\r\nx=1\r\n"},
      {"the section in the middle, LF, a blank line", "[a]\nk=1\n[juNum:2]\nname( 0 )=old\ncount( 0 )(9)=stale\n\n[z]\nq=2\n"},
      {"a last line ending in a lone CR", "[juNum:2]\r\ncount( 0 )=3\r"},
      {"a last line without an end", "[juNum:2]\nname( 1 )=x"},
      // A new section goes on the end of the file as it is.
      {"an empty file", ""},
      {"other sections, LF, the last line without an end", "[a]\nk=1\n[b]\nv=2"},
      {"other sections, the last line ending in a lone CR", "[a]\r\nk=1\r"},
      {"the name inside a value and an unclosed header", "[a]\r\nk=[juNum:2]\r\n[juNum:2=x\r\n"},
      {"the section under an indented header in other letters", "[a]\nk=1\n \t[ JUNUM:2 ]\nname( 0 )=old\n"},
  };
  const std::vector<std::pair<std::string, std::string>> writes = {
      {"name( 0 )", "alice"},   {"PicIndex( 0 )", ""},     {"name( 1 )", "bob"},
      {"count( 0 )", "2"},      {"count( 0 )( 0 )", "  房间底金：100金币"},
      {"count( 0 )( 1 )", ""},  {"bad", "two\nlines"},     {"count( 0 ) ForeColor", "65280"},
      {"Name( 0 )", "ALICE"},
  };
  for (const Case& k : cases) {
    const std::string one = dir_ + "/one.ini", all = dir_ + "/all.ini";
    if (k.before) {
      Put(*k.before, one);
      Put(*k.before, all);
    }
    for (const auto& [key, value] : writes) WriteProfileString("juNum:2", key, value, one);
    EXPECT_TRUE(WriteProfileStrings("juNum:2", writes, all)) << k.label;
    EXPECT_EQ(Content(all), Content(one)) << k.label;

    const ProfileSection section = ReadProfileSection("juNum:2", 1024, all);
    for (const char* key : {"name( 0 )", "NAME( 0 )", "PicIndex( 0 )", "count( 0 )( 0 )", "count( 0 )(9)", "bad", "none"})
      EXPECT_EQ(section.Get(key, "dflt "), ReadProfileString("juNum:2", key, "dflt ", 1024, all)) << k.label << " " << key;
    EXPECT_EQ(ReadProfileSection("juNum:2", 4, all).Get("name( 1 )"), "bob");
    EXPECT_EQ(ReadProfileSection("missing", 1024, all).Get("name( 1 )", "d"), "d");
  }
  EXPECT_FALSE(WriteProfileStrings("s", {{"k", "a\rb"}}, path_)) << "nothing could be written";
  EXPECT_FALSE(Content().has_value());
}

// A long section read whole (the score sheet's, thousands of keys at most)
// answers each key as the file's own read does: names without regard to
// ASCII case, a GBK character's trail byte compared as it is, the first of
// two equal names, blanks around the key ignored.
TEST_F(ProfileTest, ALongSectionFindsItsKeysAsTheFileDoes) {
  std::string text = "[long]\r\n";
  for (int i = 0; i < 60; ++i) text += "key" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
  text += "Dup=first\r\nDUP=second\r\n\x81\x41=upper trail\r\n\x81\x61=lower trail\r\n";
  text += "\xB7\xBD\xD1\xD4=gbk\r\nempty=\r\n";
  Put(text);
  const ProfileSection section = ReadProfileSection("long", 1024, path_);
  struct Case {
    std::string key;
    bool has;
  };
  const std::vector<Case> cases = {
      {"key0", true},  {"KEY59", true},      {" key30 ", true},  {"key60", false}, {"dup", true},
      {"dUP", true},   {"\x81\x41", true},   {"\x81\x61", true},  {"\x81\x42", false}, {"\xB7\xBD\xD1\xD4", true},
      {"\xB7\xBD\xD1\xF4", false}, {"empty", true}, {"", false}, {"ke", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(section.Has(c.key), c.has) << c.key;
    EXPECT_EQ(section.Get(c.key, "dflt"), ReadProfileString("long", c.key, "dflt", 1024, path_)) << c.key;
  }
  EXPECT_EQ(section.Get("DUP"), "first");
  EXPECT_EQ(section.Get("\x81\x61"), "lower trail");
}

// A section the file has is replaced where it stands: the bytes before and
// after it stay as they were, while the file's index of headers follows
// sections that grow, shrink and are added, and a change made by another
// program.
TEST_F(ProfileTest, AnOverwriteReplacesOnlyItsSectionsBytes) {
  const std::string head = "; top\r\n[a]\r\nk=1\r\n";
  const std::string tail = "[z]\r\nq=2\r\n[juNum:2]\r\nname( 0 )=a later duplicate\r\n";
  Put(head + "[juNum:2]\r\nname( 0 )=old\r\ncount( 0 )=1\r\n\r\n" + tail);
  const std::string one = dir_ + "/one.ini";
  Put(*Content(), one);
  const std::vector<std::vector<std::pair<std::string, std::string>>> writes = {
      {{"name( 0 )", "a much longer name than before"}, {"count( 0 )( 0 )", "line"}},
      {{"NAME( 0 )", "x"}},
      {{"count( 0 )", "12"}, {"new", ""}},
  };
  for (const auto& keys : writes) {
    ASSERT_TRUE(WriteProfileStrings("juNum:2", keys, path_));
    for (const auto& [key, value] : keys) WriteProfileString("juNum:2", key, value, one);
    const std::string now = *Content();
    EXPECT_EQ(now, Content(one));
    EXPECT_EQ(now.substr(0, head.size()), head);
    EXPECT_EQ(now.substr(now.size() - tail.size()), tail);
    EXPECT_EQ(ReadProfileSection("z", 1024, path_).Get("q"), "2");
  }
  // A new section, then the first again: the index knows where both lie.
  ASSERT_TRUE(WriteProfileStrings("juNum:3", {{"k", "v"}}, path_));
  WriteProfileString("juNum:3", "k", "v", one);
  ASSERT_TRUE(WriteProfileStrings("juNum:2", {{"name( 0 )", "y"}}, path_));
  WriteProfileString("juNum:2", "name( 0 )", "y", one);
  EXPECT_EQ(Content(), Content(one));
  // Another program puts a section in front, keeping nothing of the old
  // offsets; the next write finds the sections where they now are.
  Put("[front]\r\nf=1\r\n" + *Content());
  Put("[front]\r\nf=1\r\n" + *Content(one), one);
  ASSERT_TRUE(WriteProfileStrings("juNum:3", {{"k", "w"}}, path_));
  WriteProfileString("juNum:3", "k", "w", one);
  EXPECT_EQ(Content(), Content(one));
  EXPECT_EQ(ReadProfileSection("juNum:3", 1024, path_).Get("k"), "w");
  EXPECT_EQ(ReadProfileSection("juNum:2", 1024, path_).Get("name( 0 )"), "y");
  EXPECT_EQ(Entries().size(), 2u) << "no temporary file left";
}

// A file longer than the piece its headers are read in at a time: a
// header, or a line that only looks like one, cut by the piece's end is
// found as in a file read whole, and so is the first line's end. Each case
// puts its line so that the piece ends `into` bytes into it; a later
// section of the same name answers when the cut header is lost.
TEST_F(ProfileTest, HeadersAcrossTheReadPiecesEndAreFound) {
  struct Case {
    const char* label;
    std::string line;  // the line at the piece's end
    size_t into;
  } cases[] = {
      {"in the blanks before the bracket", "  \t[juNum:2]\r\n", 2},
      {"just before the bracket", "[juNum:2]\r\n", 0},
      {"in the name", "[juNum:2]\r\n", 4},
      {"between the CR and the LF", "[juNum:2]\r\n", 10},
      {"just after the header", "[juNum:2]\r\n", 11},
      {"a bracket in a key line", "note=x [juNum:2]\r\n", 8},
      {"a bracket after a CR in a line", "\r[juNum:2]\r\n", 1},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/cut.ini", one = dir_ + "/one.ini";
    std::string file = "[fill]\r\n";
    while (file.size() + 40 < HeaderLines::kPiece - c.into) file += "k=" + std::string(30, 'v') + "\r\n";
    file += "p=" + std::string(HeaderLines::kPiece - c.into - file.size() - 4, 'w') + "\r\n";
    file += c.line + "name( 0 )=cut\r\n[juNum:2]\r\nname( 0 )=later\r\n";
    ASSERT_EQ(file.find(c.line), HeaderLines::kPiece - c.into) << c.label;
    Put(file, path);
    Put(file, one);
    EXPECT_EQ(ReadProfileSection("juNum:2", 1024, path).Get("name( 0 )"),
              ReadProfileString("juNum:2", "name( 0 )", "", 1024, one))
        << c.label;
    for (const char* section : {"juNum:2", "juNum:3"}) {
      ASSERT_TRUE(WriteProfileStrings(section, {{"name( 1 )", "x"}}, path)) << c.label;
      WriteProfileString(section, "name( 1 )", "x", one);
      const std::string written = *Content(path), expected = *Content(one);
      // The files differ after the filler, if at all; only that much is shown.
      EXPECT_TRUE(written == expected) << c.label << " " << section << "\n"
                                       << testing::PrintToString(written.substr(HeaderLines::kPiece - 64)) << "\n"
                                       << testing::PrintToString(expected.substr(HeaderLines::kPiece - 64));
    }
  }
  // The first line ends past the first piece, its CR the piece's last byte:
  // new lines end in CRLF as it does.
  const std::string file = "k=" + std::string(HeaderLines::kPiece - 3, 'v') + "\r\n[a]\nx=1\n";
  const std::string path = dir_ + "/long.ini", one = dir_ + "/long1.ini";
  Put(file, path);
  Put(file, one);
  ASSERT_TRUE(WriteProfileStrings("b", {{"y", "2"}}, path));
  WriteProfileString("b", "y", "2", one);
  EXPECT_TRUE(Content(path) == Content(one));
  EXPECT_EQ(Content(path)->substr(file.size() - 10), "\r\n[a]\nx=1\n[b]\r\ny=2\r\n");
}

// Random files and random writes of a section (new, existing, repeated,
// with keys that cannot be written): the section written at once leaves the
// bytes that the same writes one key at a time leave, which rewrite the
// whole file, and a section read at once answers as the key reads.
TEST_F(ProfileTest, RandomFilesWrittenBySectionAndByKeyAlike) {
  std::mt19937 rng(20261213);
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  const std::vector<std::string> names = {"juNum:1", "juNum:2", "JUNUM:2", " juNum:3 ", "a", "\xB7\xBD", "b"};
  const std::vector<std::string> keys = {"name( 0 )", "Name( 0 ) ", "count( 0 )", "count( 0 )( 1 )", "k", "\xC9\xC2"};
  const std::vector<std::string> ends = {"\r\n", "\n", "\r\n", "\r", ""};
  auto randomFile = [&] {
    std::string file;
    const int lines = static_cast<int>(rng() % 14);
    for (int i = 0; i < lines; ++i) {
      switch (rng() % 7) {
        case 0: file += "[" + pick(names) + "]"; break;
        case 1: file += "  [" + pick(names); break;
        case 2: file += "; note [x]"; break;
        case 3: file += ""; break;
        default: file += pick(keys) + "=" + std::to_string(rng() % 1000); break;
      }
      file += i + 1 < lines ? pick({"\r\n", "\n", "\r\n"}) : pick(ends);
    }
    return file;
  };
  const std::string one = dir_ + "/one.ini";
  for (int round = 0; round < 300; ++round) {
    const std::string file = randomFile();
    Put(file);
    Put(file, one);
    for (int write = 0; write < 4; ++write) {
      const std::string section = pick(names);
      std::vector<std::pair<std::string, std::string>> kv;
      const int n = 1 + static_cast<int>(rng() % 5);
      for (int i = 0; i < n; ++i) kv.emplace_back(pick(keys), std::string(rng() % 30, "ab \xC9"[rng() % 4]));
      if (rng() % 8 == 0) kv.emplace_back("bad", "two\nlines");
      const std::string before = *Content();
      WriteProfileStrings(section, kv, path_);
      for (const auto& [key, value] : kv) WriteProfileString(section, key, value, one);
      ASSERT_EQ(Content(), Content(one)) << testing::PrintToString(before) << " " << section;
      for (const std::string& key : keys)
        ASSERT_EQ(ReadProfileSection(section, 1024, path_).Get(key, "d"), ReadProfileString(section, key, "d", 1024, one))
            << testing::PrintToString(*Content()) << " " << section << " " << key;
    }
  }
  EXPECT_EQ(Entries().size(), 2u) << "no temporary file left";
}

// The first write of a file in a run removes the temporary files that runs
// killed in the middle of a write left beside it; a living process's and
// other names stay.
// A file of many megabytes is read in parts at once, split where even parts
// would end (a half, a third, a quarter of it, by the processors there are),
// each moved to the next line's start. Headers cut by those points, and a
// name whose first header lies in an earlier part than its second, are
// found as in a file read whole: a write goes to the section the reads
// find, and adds no second header of the name.
TEST_F(ProfileTest, HeadersWhereALargeFileIsSplitForReadingAreFound) {
  constexpr size_t kSize = 17'000'000;
  struct Cut {
    std::string name;
    size_t at;  // where the header line starts, `before` bytes ahead of the split
  };
  // How far ahead of its split each header line starts: at the split, the
  // split after the bracket, in the name, between the CR and the LF.
  const size_t kBefore[] = {0, 1, 4, 10, 10};
  std::vector<Cut> cuts;
  size_t i = 0;
  for (size_t parts : {2, 3, 4})
    for (size_t k = 1; k < parts; ++k)
      if (parts != 4 || k != 2) {  // a quarter's second split is the half
        const size_t before = kBefore[i++];
        cuts.push_back({"cut-" + std::to_string(parts) + "-" + std::to_string(k), kSize / parts * k - before});
      }
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.at < b.at; });
  std::string file = "[twice]\r\nk=first\r\n";
  file.reserve(kSize);
  auto fill = [&](size_t to) {  // filler lines up to `to`, the last one cut to fit
    while (file.size() + 40 <= to) file += "k=" + std::string(36, 'v') + "\r\n";
    if (file.size() < to) file += std::string(to - file.size() - 2, ' ') + "\r\n";
  };
  for (const Cut& c : cuts) {
    ASSERT_GE(c.at, file.size() + 8) << c.name;
    fill(c.at);
    file += "[" + c.name + "]\r\nk=" + c.name + "\r\n";
    if (c.name == "cut-3-2") file += "[twice]\r\nk=second\r\n";
  }
  fill(kSize);
  ASSERT_EQ(file.size(), kSize);
  for (const Cut& c : cuts) ASSERT_EQ(file.compare(c.at, c.name.size() + 1, "[" + c.name), 0) << c.name;
  Put(file);
  for (const Cut& c : cuts) ASSERT_TRUE(WriteProfileStrings(c.name, {{"w", "x"}}, path_)) << c.name;
  ASSERT_TRUE(WriteProfileStrings("twice", {{"w", "x"}}, path_));
  ASSERT_TRUE(WriteProfileStrings("new", {{"w", "x"}}, path_));
  const std::string written = *Content();
  auto headers = [&](const std::string& name) {
    size_t n = 0;
    for (size_t at = written.find("[" + name + "]\r\n"); at != std::string::npos;
         at = written.find("[" + name + "]\r\n", at + 1))
      ++n;
    return n;
  };
  for (const Cut& c : cuts) {
    EXPECT_EQ(headers(c.name), 1u) << c.name;
    EXPECT_EQ(Read(c.name, "k"), c.name);
    EXPECT_EQ(Read(c.name, "w"), "x") << c.name;
  }
  EXPECT_EQ(headers("twice"), 2u);
  EXPECT_EQ(Read("twice", "k"), "first");
  EXPECT_EQ(Read("twice", "w"), "x");
  EXPECT_EQ(Read("new", "w"), "x");
}

// Where no thread can be started (the process's limit), the parts of a
// large file are read one after the other by the writer itself: the saves
// go on as with threads.
TEST_F(ProfileTest, ALargeFileIsReadWhereNoThreadCanBeStarted) {
  std::string file;
  for (int n = 0; file.size() < 9'000'000; ++n) {
    file += "[s" + std::to_string(n) + "]\r\n";
    for (int k = 0; k < 100; ++k) file += "k" + std::to_string(k) + "=" + std::string(40, 'v') + "\r\n";
  }
  file += "[last]\r\nk=1\r\n";
  Put(file);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit of processes binds any user but the superuser.
    if (getuid() == 0 && setuid(65534) != 0) _exit(3);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(4);
    bool refused = false;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      refused = true;
    }
    if (!refused) _exit(5);
    try {
      _exit(WriteProfileStrings("last", {{"w", "x"}}, path_) && WriteProfileStrings("new", {{"w", "y"}}, path_) ? 0 : 1);
    } catch (...) {
      _exit(6);  // a thread that could not be started
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) >= 3 && WEXITSTATUS(status) <= 5)
    GTEST_SKIP() << "this machine lets the test's process start threads whatever its limit (" << WEXITSTATUS(status)
                 << ")";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string written = *Content();
  EXPECT_EQ(written.find("[last]"), written.rfind("[last]"));
  EXPECT_EQ(Read("last", "k"), "1");
  EXPECT_EQ(Read("last", "w"), "x");
  EXPECT_EQ(Read("new", "w"), "y");
  EXPECT_EQ(Read("s7", "k99"), std::string(40, 'v'));
}

TEST_F(ProfileTest, StaleTemporaryFilesOfTheFileAreRemoved) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string dead = std::to_string(child), own = std::to_string(getpid());
  Put("[s]\r\nk=1\r\n");
  const std::vector<std::string> stale = {".test.ini." + dead + ".0.tmp", ".test.ini." + dead + ".17.tmp"};
  const std::string living = std::to_string(getppid());
  const std::vector<std::string> kept = {".test.ini." + own + ".0.tmp", ".test.ini." + living + ".2.tmp",
                                         ".other.ini." + dead + ".0.tmp",
                                         ".test.ini." + dead + ".tmp", ".test.ini.x" + dead + ".0.tmp",
                                         "test.ini." + dead + ".0.tmp"};
  for (const auto& name : stale) Put(std::string(100, 'x'), dir_ + "/" + name);
  for (const auto& name : kept) Put("x", dir_ + "/" + name);
  ASSERT_TRUE(WriteProfileStrings("s", {{"k", "2"}}, path_));
  std::vector<std::string> expect = kept;
  expect.push_back("test.ini");
  std::vector<std::string> got = Entries();
  std::sort(expect.begin(), expect.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expect);
}

TEST(ToLinuxPath, MapsBackslashesAndWritesUtf8) {
  EXPECT_EQ(ToLinuxPath(u"/opt/qv\\vidiosetting.ini"), "/opt/qv/vidiosetting.ini");
  EXPECT_EQ(ToLinuxPath(u"\\\\a/b\\"), "//a/b/");
  EXPECT_EQ(ToLinuxPath(u"用户\\张三_dialect.ini"), "用户/张三_dialect.ini");
}

}  // namespace
}  // namespace qv
