#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "platform/ui/message_box.h"

namespace qv {
namespace {

std::string TempLockPath() {
  char tmpl[] = "/tmp/qv-lock-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  return tmpl;
}

TEST(ProcessTest, SecondInstanceSeesTheLockUntilTheFirstIsGone) {
  std::string path = TempLockPath();
  auto first = std::make_unique<Process>();
  first->SetInstanceLockPath(path);
  EXPECT_FALSE(first->PrevInstance());
  EXPECT_FALSE(first->PrevInstance());  // asking again changes nothing

  Process second;
  second.SetInstanceLockPath(path);
  EXPECT_TRUE(second.PrevInstance());

  first.reset();
  Process third;
  third.SetInstanceLockPath(path);
  EXPECT_FALSE(third.PrevInstance());
  unlink(path.c_str());
}

TEST(ProcessTest, EndUnwindsPastEveryOtherTrap) {
  Process p{Process::EndMode::Throw};
  bool trapped = false;
  try {
    try {
      p.End(2, "gone");
    } catch (const RuntimeError&) {
      trapped = true;
    } catch (const std::exception&) {
      trapped = true;
    }
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.exitCode, 2);
    EXPECT_EQ(e.reason, "gone");
  }
  EXPECT_FALSE(trapped);
}

TEST(ProcessTest, EndInProductionLeavesAtOnce) {
  // The child ends through the production path; nothing after End runs.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Process p{Process::EndMode::Exit};
    p.End(7);
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ProcessTest, CommandLineAndProgramFolder) {
  Process p;
  char a0[] = "/opt/x/quonvale", a1[] = "user$pw$", a2[] = "host$";
  char* argv[] = {a0, a1, a2};
  p.SetCommandLine(3, argv);
  EXPECT_EQ(p.CommandLine(), "user$pw$ host$");
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string exe(self, static_cast<size_t>(n));
  EXPECT_EQ(p.AppPath(), exe.substr(0, exe.rfind('/')));
  p.SetAppPath("/srv/table");
  EXPECT_EQ(p.AppPath(), "/srv/table");
}

TEST(ProcessTest, RndIsTheLanguagesSequenceUnlessInjected) {
  Process p;
  // The first values of the generator from its initial state.
  EXPECT_FLOAT_EQ(p.Rnd(), 0.7055475f);
  EXPECT_FLOAT_EQ(p.Rnd(), 0.533424f);
  for (int i = 0; i < 1000; ++i) {
    float r = p.Rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
  Process seeded1, seeded2;
  seeded1.Randomize(12345.25);
  seeded2.Randomize(12345.25);
  EXPECT_EQ(seeded1.Rnd(), seeded2.Rnd());
  p.SetRandomSource([] { return 0.25f; });
  EXPECT_EQ(p.Rnd(), 0.25f);
}

TEST(MessageBoxTest, RecordsEachBoxAndAnswersTheFirstButtonOrTheScript) {
  MessageBoxes boxes;
  struct Case {
    int style;
    int answer;
  } cases[] = {{vbOKOnly, vbOK}, {vbOKCancel | vbQuestion, vbOK}, {vbYesNo, vbYes},
               {vbYesNoCancel, vbYes}, {vbRetryCancel, vbRetry}, {vbAbortRetryIgnore, vbAbort}};
  for (const auto& c : cases) EXPECT_EQ(boxes.MsgBox(u"x", c.style), c.answer);
  boxes.QueueAnswer(vbNo);
  EXPECT_EQ(boxes.MsgBox(u"再见", vbYesNo, u"警告"), vbNo);
  EXPECT_EQ(boxes.MsgBox(u"again", vbYesNo), vbYes);
  ASSERT_EQ(boxes.Shown().size(), 8u);
  EXPECT_EQ(boxes.Shown()[6].text, u"再见");
  EXPECT_EQ(boxes.Shown()[6].title, u"警告");
  EXPECT_EQ(boxes.Shown()[6].answer, vbNo);
}

}  // namespace
}  // namespace qv
