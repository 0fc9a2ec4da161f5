#include "core/login_task.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "core/client.h"
#include "support/print.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct DialectTest : ::testing::Test {
  fs::path dir;
  Client c;
  void SetUp() override {
    char tmpl[] = "/tmp/qv-dialect-XXXXXX";
    dir = mkdtemp(tmpl);
    c.process.SetAppPath(dir.string());
    c.game.custom[0].name = u"alice";
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string Read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(DialectTest, PerUserFileDecidesTheDialect) {
  struct Case {
    std::string file;
    int32_t dialect;
    bool error;
    int16_t entry;
  } cases[] = {
      {"[default]\nnum=3\n[dialect2]\nnum=5\n1=10\n2=11\n3=21\n", 21, false, 2},
      {"[default]\nnum=6\n[dialect2]\nnum=5\n6=30\n", 10, true, -1},
      {"[default]\nnum=1\n[dialect2]\nnum=2\n1=300\n", 300, false, 0},
      {"[DEFAULT]\nNUM = 2 \n[Dialect2]\nNum=2\n2=15abc\n", 15, false, 1},  // case and leading digits
      // Faulty files: Mandarin with the file-error line, never an index fault.
      {"[default]\nnum=0\n[dialect2]\nnum=5\n", 10, true, -1},
      {"[default]\nnum=-2\n[dialect2]\nnum=5\n", 10, true, -1},
      {"[default]\nnum=abc\n[dialect2]\nnum=5\n", 10, true, -1},
      {"[default]\nnum=99999\n[dialect2]\nnum=99999\n", 10, true, -1},
      {"[default]\nnum=2\n[dialect2]\nnum=5\n2=\n", 10, true, -1},
      {"[default]\nnum=2\n[dialect2]\nnum=5\n2=x\n", 10, true, -1},
      {"[default]\nnum=2\n[dialect2]\nnum=5\n2=-7\n", 10, true, -1},
      {"", 10, true, -1},
      // Numbers beyond any conversion are faults of the file as well.
      {"[default]\nnum=1e999\n[dialect2]\nnum=5\n1=7\n", 10, true, -1},
      {"[default]\nnum=1\n[dialect2]\nnum=5\n1=9e999\n", 10, true, -1},
      {"[default]\nnum=&H7FFFFFFFF\n[dialect2]\nnum=5\n", 10, true, -1},
      {"[default]\nnum=1\n[dialect2]\nnum=" + std::string(400, '9') + "\n1=7\n", 10, true, -1},
      {"[default]\nnum=1\n[dialect2]\nnum=5\n1=" + std::string(400, '9') + "\n", 10, true, -1},
  };
  for (const auto& k : cases) {
    c.login.g_sDialectIniPath.clear();
    Write("alice_dialect.ini", k.file);
    DialectChoice d = PickDialect(c);
    EXPECT_EQ(d.dialect, k.dialect) << k.file;
    EXPECT_EQ(d.tickerLine, k.error ? std::u16string(kTickerDialectFileError) : u"") << k.file;
    EXPECT_EQ(d.chooserEntry, k.entry) << k.file;
    EXPECT_EQ(c.login.g_sDialectIniPath.empty(), k.error) << k.file;  // left unset after an error
  }
}

TEST_F(DialectTest, MissingPerUserFileIsCopiedFromTheTemplate) {
  std::string templ = "[default]\r\nnum=1\r\n[dialect2]\r\nnum=1\r\n1=23\r\n\xC6\xD5";
  Write("dialect.ini", templ);
  DialectChoice d = PickDialect(c);
  EXPECT_EQ(d.dialect, 10);  // the first connection sends Mandarin
  EXPECT_TRUE(d.tickerLine.empty());
  EXPECT_EQ(Read("alice_dialect.ini"), templ);
  EXPECT_FALSE(fs::exists(dir / "test.ini"));
  EXPECT_EQ(c.login.g_sDialectIniPath, Utf8ToText(dir.string()) + u"\\alice_dialect.ini");
  // The next connection reads it.
  EXPECT_EQ(PickDialect(c).dialect, 23);
}

TEST_F(DialectTest, MissingTemplateEmptyTemplateAndNoWriteAccess) {
  EXPECT_EQ(PickDialect(c).tickerLine, kTickerDialectFileLost);
  Write("dialect.ini", "");
  EXPECT_EQ(PickDialect(c).tickerLine, kTickerDialectFileLost);
  EXPECT_FALSE(fs::exists(dir / "alice_dialect.ini"));
  EXPECT_TRUE(c.login.g_sDialectIniPath.empty());

  c.process.SetAppPath((dir / "not-there").string());  // a folder that cannot be written
  DialectChoice d = PickDialect(c);
  EXPECT_EQ(d.tickerLine, kTickerNoWriteAccess);
  EXPECT_EQ(d.dialect, 10);
}

TEST_F(DialectTest, UserNamesThatLeaveTheFolderWriteNothing) {
  Write("dialect.ini", "[default]\nnum=1\n");
  for (const std::u16string& name : std::vector<std::u16string>{u"../evil", u"a/b", u"..", u"a\\b", std::u16string(u"a\0b", 3)}) {
    c.game.custom[0].name = name;
    DialectChoice d = PickDialect(c);
    EXPECT_EQ(d.tickerLine, kTickerDialectFileError);
    EXPECT_EQ(d.dialect, 10);
  }
  size_t files = 0;
  for (auto& e : fs::recursive_directory_iterator(dir.parent_path() / dir.filename())) (void)e, ++files;
  EXPECT_EQ(files, 1u);  // dialect.ini alone
  EXPECT_FALSE(fs::exists(dir.parent_path() / "evil_dialect.ini"));
}

TEST_F(DialectTest, ANameHeldByWhatIsNotAFileIsAFaultyFileAndIsNotFollowed) {
  Write("dialect.ini", "[default]\nnum=1\n");
  fs::path outside = dir / "elsewhere";
  fs::create_directory(outside);
  std::ofstream(outside / "list.ini") << "[default]\nnum=1\n[dialect2]\nnum=1\n1=44\n";
  fs::path user = dir / "alice_dialect.ini";
  struct Case {
    const char* label;
    std::function<void()> make;
  } cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(user.c_str(), 0644), 0); }},
      {"dangling link", [&] { fs::create_symlink(outside / "made.ini", user); }},
      {"link to a list", [&] { fs::create_symlink(outside / "list.ini", user); }},
  };
  for (const auto& k : cases) {
    fs::remove(user);
    k.make();
    c.login.g_sDialectIniPath.clear();
    DialectChoice d = PickDialect(c);  // returns: nothing waits on the FIFO
    EXPECT_EQ(d.tickerLine, kTickerDialectFileError) << k.label;
    EXPECT_EQ(d.dialect, 10) << k.label;
    EXPECT_TRUE(c.login.g_sDialectIniPath.empty()) << k.label;
    EXPECT_FALSE(fs::exists(outside / "made.ini")) << k.label;
  }
}

TEST_F(DialectTest, EveryFailedStepOfMakingTheFileMeansNoWriteAccess) {
  Write("dialect.ini", "[default]\nnum=1\n");
  struct Case {
    const char* label;
    std::u16string user;
    std::function<void()> make;  // what stands in the way
  } cases[] = {
      {"test.ini a folder that cannot be removed", u"alice", [&] { fs::create_directories(dir / "test.ini" / "x"); }},
      {"a folder named as the player's file", u"alice", [&] { fs::create_directory(dir / "alice_dialect.ini"); }},
      {"a name too long for a file", std::u16string(250, u'n'), [] {}},
  };
  for (const auto& k : cases) {
    k.make();
    c.game.custom[0].name = k.user;
    c.login.g_sDialectIniPath.clear();
    DialectChoice d = PickDialect(c);
    EXPECT_EQ(d.tickerLine, kTickerNoWriteAccess) << k.label;
    EXPECT_EQ(d.dialect, 10) << k.label;
    EXPECT_TRUE(c.login.g_sDialectIniPath.empty()) << k.label;
    fs::remove_all(dir / "test.ini");
    fs::remove_all(dir / "alice_dialect.ini");
  }
  // Nothing but the template is left behind.
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir)) (void)e, ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(DialectTest, NoUserNameUsesTheKnownFile) {
  c.game.custom[0].name.clear();
  EXPECT_EQ(PickDialect(c).dialect, 10);
  Write("x_dialect.ini", "[default]\nnum=1\n[dialect2]\nnum=1\n1=44\n");
  c.login.g_sDialectIniPath = Utf8ToText((dir / "x_dialect.ini").string());
  EXPECT_EQ(PickDialect(c).dialect, 44);
}

TEST(PutDialectTest, BigEndianInBytes8To11) {
  struct Case {
    int32_t d;
    std::array<uint8_t, 4> bytes;
  } cases[] = {{10, {0, 0, 0, 0x0A}}, {21, {0, 0, 0, 0x15}}, {300, {0, 0, 1, 0x2C}}};
  for (const auto& k : cases) {
    Frame f = NewFrame(MSG_LOGIN);
    PutDialect(f, k.d);
    EXPECT_EQ((std::array<uint8_t, 4>{f[8], f[9], f[10], f[11]}), k.bytes);
  }
}

}  // namespace
}  // namespace qv
