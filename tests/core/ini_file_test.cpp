#include "core/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/loop/errors.h"
#include "platform/text/gbk.h"
#include "support/print.h"

namespace qv {
namespace {

using namespace std::string_literals;

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "ini_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The client writes paths with "\" between the parts.
    ini_.INIFileName(Utf8ToText(dir_) + u"\\vidiosetting.ini");
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }

  std::string File() const { return dir_ + "/vidiosetting.ini"; }
  void Put(const std::string& bytes) { std::ofstream(File(), std::ios::binary) << bytes; }
  std::optional<std::string> Bytes() const {
    std::ifstream in(File(), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
  classIniFile ini_;
};

TEST_F(IniFileTest, WritesGbkAndReadsItBack) {
  EXPECT_TRUE(classIniFile().INIFileName().empty());
  ini_.WriteIniKey(u"视频", u"开关", u"关闭");
  ini_.WriteIniKey(u"Video", u"Enabled", u"1");
  EXPECT_EQ(Bytes(), "[\xCA\xD3\xC6\xB5]\r\n\xBF\xAA\xB9\xD8=\xB9\xD8\xB1\xD5\r\n[Video]\r\nEnabled=1\r\n");
  EXPECT_EQ(ini_.GetIniKey(u"视频", u"开关"), u"关闭");
  EXPECT_EQ(ini_.GetIniKey(u"VIDEO", u"enabled"), u"1");

  ini_.WriteIniKey(u"Video", u"Enabled", u"0");
  EXPECT_EQ(ini_.GetIniKey(u"Video", u"Enabled"), u"0");
  EXPECT_EQ(ini_.GetIniKey(u"视频", u"开关"), u"关闭") << "other keys survive a write";
}

TEST_F(IniFileTest, GivesEmptyTextForWhatIsMissing) {
  EXPECT_EQ(ini_.GetIniKey(u"Video", u"Enabled"), u"") << "no file";
  Put("[Video]\nOther=1\n");
  EXPECT_EQ(ini_.GetIniKey(u"Video", u"Enabled"), u"") << "no key";
  EXPECT_EQ(ini_.GetIniKey(u"Sound", u"Other"), u"") << "no section";
  classIniFile unset;
  EXPECT_EQ(unset.GetIniKey(u"Video", u"Other"), u"") << "no path";
}

TEST_F(IniFileTest, ReturnsTheValueAsTheBufferHoldsIt) {
  struct Case {
    const char* what;
    std::string line;  // the key line of section [s], key k
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      // Leading blanks go; trailing ones stay, because the terminating NUL
      // stands between them and the buffer's blanks when the buffer is trimmed.
      {"blanks inside quotes", "k=\"  x y  \"", u"x y  "},
      {"NULs are removed wherever they stand", "k=a\0b\0"s, u"ab"},
      {"tabs inside quotes stay", "k=\"\tx\t\"", u"\tx\t"},
      {"long value cut to 1,023 bytes", "k=" + std::string(1500, 'a'), std::u16string(1023, u'a')},
      {"a double-byte character cut in half", "k=" + std::string(1023, 'a').replace(1022, 1, "\xD6") + "\xD0",
       std::u16string(1022, u'a') + u"\uFFFD"},
      {"600 Chinese characters", "k=" + [] {
         std::string s;
         for (int i = 0; i < 600; ++i) s += "\xD6\xD0";
         return s;
       }(),
       std::u16string(511, u'中') + u"\uFFFD"},
      {"broken GBK in the file", "k=\x80", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    Put("[s]\n" + c.line + "\n");
    EXPECT_EQ(ini_.GetIniKey(u"s", u"k"), c.expected) << c.what;
  }
}

TEST_F(IniFileTest, DeletesKeysAndSectionsAndIgnoresWhatIsMissing) {
  const std::string file = "[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n";
  Put(file);
  ini_.DelIniKey(u"a", u"missing");
  ini_.DelIniSec(u"missing");
  EXPECT_EQ(Bytes(), file);

  ini_.DelIniKey(u"A", u"X");
  EXPECT_EQ(Bytes(), "[a]\r\ny=2\r\n[b]\r\nz=3\r\n");
  ini_.DelIniSec(u"a");
  EXPECT_EQ(Bytes(), "[b]\r\nz=3\r\n");

  unlink(File().c_str());
  ini_.DelIniKey(u"a", u"x");
  ini_.DelIniSec(u"a");
  EXPECT_EQ(Bytes(), std::nullopt) << "deleting from no file makes no file";
}

TEST_F(IniFileTest, FailedWritesChangeNothingAndReportNothing) {
  Put("[a]\r\nx=1\r\n");
  chmod(File().c_str(), 0444);
  ini_.WriteIniKey(u"a", u"x", u"2");
  ini_.DelIniSec(u"a");
  EXPECT_EQ(Bytes(), "[a]\r\nx=1\r\n");

  classIniFile nowhere;
  nowhere.INIFileName(Utf8ToText(dir_) + u"\\missing\\x.ini");
  nowhere.WriteIniKey(u"a", u"x", u"1");
  EXPECT_EQ(nowhere.GetIniKey(u"a", u"x"), u"");
}

TEST_F(IniFileTest, CutsTextsAtTheirFirstNul) {
  ini_.WriteIniKey(u"s\0junk"s, u"k", u"v\0junk"s);
  EXPECT_EQ(Bytes(), "[s]\r\nk=v\r\n");
  ini_.WriteIniKey(u"s", u"k", u"没有编码的字：\u0E01");  // no GBK code: "?"
  EXPECT_EQ(ini_.GetIniKey(u"s", u"k"), u"没有编码的字：?");
}

class IsFileExistTest : public IniFileTest {
 protected:
  void Touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }
  std::u16string Dir() const { return Utf8ToText(dir_); }
};

TEST_F(IsFileExistTest, FindsOnlyAVisibleNormalFileOfExactlyThatName) {
  Touch("vidiosetting.ini");
  Touch("Upper.INI");
  Touch(".hidden.ini");
  Touch("视频.ini");
  ASSERT_EQ(mkdir((dir_ + "/folder.ini").c_str(), 0755), 0);
  ASSERT_EQ(symlink("vidiosetting.ini", (dir_ + "/link.ini").c_str()), 0);
  struct Case {
    std::u16string path, name;
    bool expected;
  };
  const std::vector<Case> cases = {
      {Dir() + u"\\vidiosetting.ini", u"vidiosetting.ini", true},
      {Dir() + u"/vidiosetting.ini", u"vidiosetting.ini", true},
      {Dir() + u"\\vidiosetting.ini", u"VidioSetting.ini", false},  // the name differs in case
      {Dir() + u"\\VIDIOSETTING.INI", u"vidiosetting.ini", true},   // found under its real name
      {Dir() + u"\\upper.ini", u"upper.ini", false},
      {Dir() + u"\\upper.ini", u"Upper.INI", true},
      {Dir() + u"\\.hidden.ini", u".hidden.ini", false},
      {Dir() + u"\\folder.ini", u"folder.ini", false},
      {Dir() + u"\\link.ini", u"link.ini", true},
      {Dir() + u"\\视频.ini", u"视频.ini", true},
      {Dir() + u"\\missing.ini", u"missing.ini", false},
      {Dir() + u"\\missing\\vidiosetting.ini", u"vidiosetting.ini", false},
      {Dir() + u"\\", u"", false},
      {Dir() + u"\\*.ini", u"vidiosetting.ini", false},
      {u"", u"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Is_File_Exist(c.path, c.name), c.expected) << TextToUtf8(c.path) << " / " << TextToUtf8(c.name);
}

TEST_F(IsFileExistTest, RaisesBadFileNameForANul) {
  try {
    Is_File_Exist(Dir() + u"\\a\0b"s, u"a");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, kErrBadFileName);
  }
}

}  // namespace
}  // namespace qv
