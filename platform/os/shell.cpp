#include "platform/os/shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/text/gbk.h"

namespace qv {

namespace {

// The opener's path on the PATH, or "" when there is none.
std::string FindOpener() {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view rest(path);
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = dir + "/xdg-open";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts the opener detached: the middle process leaves at once, so the
// opener belongs to no one here and leaves no zombie behind.
void Launch(const std::string& opener, const std::string& target) {
  const pid_t middle = ::fork();
  if (middle < 0) return;
  if (middle == 0) {
    ::setsid();
    if (::fork() == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(target.c_str()), nullptr};
      ::execv(opener.c_str(), argv);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void Shell::ShellExecuteA(int32_t, std::u16string_view operation, std::u16string_view file, std::u16string_view,
                          std::u16string_view, int32_t) {
  opened.push_back({std::u16string(operation), std::u16string(file)});
  if (!launch_ || file.empty()) return;
  const std::string opener = FindOpener();
  if (opener.empty()) return;
  Launch(opener, TextToUtf8(file));
}

}  // namespace qv
