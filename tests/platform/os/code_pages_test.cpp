#include "platform/os/code_pages.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qv {
namespace {

struct CodeMapping {
  uintptr_t start = 0, end = 0, offset = 0;
  std::string perms, path;
  long hugeKb = 0;
};

// The mapping of this process that holds `at`, with its huge pages.
CodeMapping MappingOf(uintptr_t at) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  CodeMapping m;
  bool inside = false;
  while (std::getline(smaps, line)) {
    CodeMapping h;
    char perms[8] = {};
    int pathAt = 0;
    if (line.find(':') > line.find(' ') &&
        std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %7s %" SCNxPTR " %*s %*s %n", &h.start, &h.end, perms,
                    &h.offset, &pathAt) >= 4) {
      if (inside) break;
      inside = h.start <= at && at < h.end;
      if (inside) {
        m = h;
        m.perms = perms;
        if (pathAt > 0 && static_cast<size_t>(pathAt) <= line.size()) m.path = line.substr(static_cast<size_t>(pathAt));
      }
      continue;
    }
    if (inside) std::sscanf(line.c_str(), "AnonHugePages: %ld kB", &m.hugeKb);
  }
  return m;
}

// In a process of its own (the move is for good): the code moved, or the
// reason it stayed. Exit status 0 when moved and checked, 3 when it stayed
// for want of huge pages; anything else is a fault, said on the pipe.
int MoveInChild(int out) {
  auto say = [out](const std::string& text) {
    if (write(out, text.data(), text.size()) < 0) _exit(9);
  };
  const auto here = reinterpret_cast<uintptr_t>(&MoveCodeOntoHugePages);
  const CodeMapping before = MappingOf(here);
  if (before.path.empty() || before.perms != "r-xp") return say("the code is not a file's to begin with"), 1;
  const CodePagesMove moved = MoveCodeOntoHugePages();
  if (!moved.problem.empty()) {
    say(moved.problem);
    const CodeMapping after = MappingOf(here);
    if (after.path != before.path) return say("; and yet the code's mapping changed"), 1;
    return moved.problem == "no huge page was free" || moved.problem == "the system gives no huge pages" ? 3 : 1;
  }
  const CodeMapping after = MappingOf(here);
  if (!after.path.empty() || after.perms != "r-xp") return say("the code's place is not anonymous code: " + after.path), 1;
  if (moved.bytes < (size_t{2} << 20) || static_cast<size_t>(after.hugeKb) * 1024 < moved.bytes)
    return say("huge pages: " + std::to_string(moved.bytes) + " said, " + std::to_string(after.hugeKb) + " kB seen"),
           1;
  // Every byte of the moved code is the file's, from the first aligned one
  // to the end of the file's code (this check runs on the moved code).
  const uintptr_t from = after.start > before.start ? after.start : before.start;
  const uintptr_t to = after.end < before.end ? after.end : before.end;
  std::ifstream file(before.path, std::ios::binary);
  std::vector<char> bytes(to - from);
  file.seekg(static_cast<std::streamoff>(before.offset + (from - before.start)));
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return say("the program's file cannot be read"), 1;
  if (std::memcmp(bytes.data(), reinterpret_cast<const void*>(from), bytes.size()) != 0)
    return say("the moved code differs from the file's"), 1;
  say("moved " + std::to_string(moved.bytes) + " bytes");
  return 0;
}

// The program's code moved onto huge pages replaces its file's mapping at
// the same addresses, byte for byte, and keeps running: the check after the
// move runs on the moved code.
TEST(CodePages, TheCodeMovesOntoHugePagesByteForByteAndRuns) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(p[0]);
    _exit(MoveInChild(p[1]));
  }
  close(p[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(p[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << said;
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
}

}  // namespace
}  // namespace qv
