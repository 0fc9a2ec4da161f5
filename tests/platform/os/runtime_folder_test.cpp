#include "platform/os/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/os/process.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct RuntimeFolderTest : ::testing::Test {
  fs::path tmp;
  uid_t uid = ::getuid();
  fs::path Mine() const { return tmp / ("quonvale-" + std::to_string(uid)); }
  void SetUp() override {
    char tmpl[] = "/tmp/qv-runtime-XXXXXX";
    tmp = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(tmp); }
};

TEST_F(RuntimeFolderTest, MadePrivateOrUsedOnlyWhenPrivate) {
  struct Case {
    const char* label;
    std::function<bool()> make;  // false: this case cannot be made here
    bool used;
  } cases[] = {
      {"missing: made", [] { return true; }, true},
      {"ours with 0700", [&] { return ::mkdir(Mine().c_str(), 0700) == 0; }, true},
      {"open to the group and others",
       [&] { return ::mkdir(Mine().c_str(), 0700) == 0 && ::chmod(Mine().c_str(), 0755) == 0; }, false},
      {"sticky, as /tmp itself",
       [&] { return ::mkdir(Mine().c_str(), 0700) == 0 && ::chmod(Mine().c_str(), 01700) == 0; }, false},
      {"a link to a private folder",
       [&] {
         fs::create_directory(tmp / "elsewhere");
         ::chmod((tmp / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(tmp / "elsewhere", Mine());
         return true;
       },
       false},
      {"a file", [&] { return std::ofstream(Mine()).good(); }, false},
      {"another user's",
       [&] { return ::mkdir(Mine().c_str(), 0700) == 0 && ::chown(Mine().c_str(), uid + 4321, uid + 4321) == 0; },
       false},
  };
  for (const auto& k : cases) {
    fs::remove_all(Mine());
    if (!k.make()) {
      // Changing the owner takes a privilege the tests may not have.
      ASSERT_STREQ(k.label, "another user's");
      continue;
    }
    RuntimeFolder got = PrivateRuntimeFolder(nullptr, tmp.string(), uid);
    EXPECT_EQ(got.path, k.used ? Mine().string() : "") << k.label;
    EXPECT_EQ(got.problem.empty(), k.used) << k.label << ": " << got.problem;
    if (k.used) {
      struct stat st{};
      ASSERT_EQ(::lstat(Mine().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u) << k.label;
    } else {
      EXPECT_NE(got.problem.find(Mine().string()), std::string::npos) << got.problem;  // says which folder
    }
  }
  fs::remove_all(Mine());
  // $XDG_RUNTIME_DIR is the user's session folder, used as it is.
  EXPECT_EQ(PrivateRuntimeFolder("/run/user/1000", tmp.string(), uid).path, "/run/user/1000");
  EXPECT_EQ(PrivateRuntimeFolder("", tmp.string(), uid).path, Mine().string());
}

TEST_F(RuntimeFolderTest, TheInstanceLockIsNotTakenThroughALink) {
  fs::path target = tmp / "planted";
  fs::path lock = tmp / "quonvale-table.lock";
  fs::create_symlink(target, lock);
  Process p;
  p.SetInstanceLockPath(lock.string());
  EXPECT_FALSE(p.PrevInstance());  // the start is not refused for it
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace qv
