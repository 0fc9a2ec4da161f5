#include "platform/os/unix_window_directory.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace qv {
namespace {

using test::TempDir;

// Another program's window, on a thread of its own with its own loop.
struct OtherProgram {
  std::string folder;
  std::u16string title;
  std::atomic<bool> stop{false};
  std::atomic<bool> ready{false};
  std::vector<WindowMessage> got;  // read after the thread ends
  std::thread thread;
  OtherProgram(std::string f, std::u16string t) : folder(std::move(f)), title(std::move(t)) {
    thread = std::thread([this] {
      EventLoop loop{Clock::Real()};
      UnixWindowDirectory dir{loop, folder};
      dir.RegisterWindow(title, [this](const WindowMessage& m) {
        got.push_back(m);
        return int64_t{m.msg + 1};
      });
      ready = true;
      while (!stop) loop.PumpOnce(loop.NowMicros() + 5000);
    });
    while (!ready) std::this_thread::yield();
  }
  void Stop() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
  ~OtherProgram() { Stop(); }
};

TEST(UnixWindowDirectoryTest, FindPostAndSendAcrossPrograms) {
  TempDir temp;
  const std::string& folder = temp.path();
  EventLoop loop{Clock::Real()};
  UnixWindowDirectory dir{loop, folder};
  std::vector<WindowMessage> got;
  {
    OtherProgram lobby{folder, u"Dravik山庄"};
    EXPECT_EQ(dir.FindWindowA(u"dravik山庄"), 0);  // titles compare exactly
    EXPECT_EQ(dir.FindWindowA(u"Dravik"), 0);
    HWND h = dir.FindWindowA(u"Dravik山庄");
    ASSERT_NE(h, 0);
    EXPECT_EQ(dir.FindWindowA(u"Dravik山庄"), h);
    EXPECT_TRUE(dir.PostMessageA(h, 771, 0, 0));
    EXPECT_EQ(dir.SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0), int64_t{WM_SYSCOMMAND + 1});
    lobby.Stop();
    got = lobby.got;
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].msg, 771u);
  EXPECT_FALSE(got[0].sent);
  EXPECT_EQ(got[1].msg, WM_SYSCOMMAND);
  EXPECT_EQ(got[1].wParam, SC_MINIMIZE);
  EXPECT_TRUE(got[1].sent);
  // Gone with its program.
  EXPECT_EQ(dir.FindWindowA(u"Dravik山庄"), 0);
  EXPECT_FALSE(dir.PostMessageA(0x7777, 1, 0, 0));
}

TEST(UnixWindowDirectoryTest, OwnWindowsGetMessagesAsLoopEvents) {
  TempDir temp;
  const std::string& folder = temp.path();
  EventLoop loop{Clock::Real()};
  UnixWindowDirectory table{loop, folder};
  UnixWindowDirectory lobbySide{loop, folder};
  std::vector<uint32_t> got;
  HWND own = table.RegisterWindow(u"Quonvale 牌桌", [&](const WindowMessage& m) {
    got.push_back(m.msg);
    return int64_t{0};
  });
  ASSERT_NE(own, 0);
  HWND seen = lobbySide.FindWindowA(u"Quonvale 牌桌");
  ASSERT_NE(seen, 0);
  lobbySide.PostMessageA(seen, 22, 0, 0);
  EXPECT_TRUE(got.empty());  // not before the loop runs
  loop.RunUntil([&] { return !got.empty(); }, loop.NowMicros() + 60'000'000);
  EXPECT_EQ(got, std::vector<uint32_t>{22});
  table.UnregisterWindow(own);
  EXPECT_EQ(lobbySide.FindWindowA(u"Quonvale 牌桌"), 0);
}

TEST(UnixWindowDirectoryTest, StaleEndpointIsNotFoundAndRemoved) {
  TempDir temp;
  const std::string& folder = temp.path();
  EventLoop loop{Clock::Real()};
  UnixWindowDirectory dir{loop, folder};
  std::string path = dir.EndpointPath(u"Dravik山庄");
  {  // a program that died without cleaning up
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);
  }
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(dir.FindWindowA(u"Dravik山庄"), 0);
  EXPECT_NE(stat(path.c_str(), &st), 0);
  // A new window takes the title over.
  EXPECT_NE(dir.RegisterWindow(u"Dravik山庄", nullptr), 0);
}

TEST(UnixWindowDirectoryTest, AnyTitleMakesASafeName) {
  EventLoop loop{Clock::Real()};
  TempDir temp;
  UnixWindowDirectory dir{loop, temp.path()};
  for (std::u16string title : {std::u16string(u"../../etc/passwd"), std::u16string(200, u'长'), std::u16string(u"")}) {
    std::string path = dir.EndpointPath(title);
    EXPECT_EQ(path.rfind(dir.Folder() + "/", 0), 0u);
    EXPECT_EQ(path.find('/', dir.Folder().size() + 1), std::string::npos);
    EXPECT_LT(path.size(), sizeof(sockaddr_un{}.sun_path));
    EXPECT_NE(dir.RegisterWindow(title, nullptr), 0);
    EXPECT_NE(dir.FindWindowA(title), 0);
  }
}

}  // namespace
}  // namespace qv
