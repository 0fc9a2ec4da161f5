#include "platform/os/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/runtime_folder.h"

namespace qv {

void Process::SetCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  commandLine_ = std::move(line);
}

const std::string& Process::AppPath() const {
  if (appPath_.empty()) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
    auto slash = exe.rfind('/');
    appPath_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : exe.substr(0, slash));
  }
  return appPath_;
}

const std::string& Process::InstanceLockPath() const {
  if (lockPath_.empty()) {
    // No private folder, no lock: the start is not refused for it.
    RuntimeFolder folder = PrivateRuntimeFolder();
    if (!folder.path.empty()) lockPath_ = folder.path + "/quonvale-table.lock";
  }
  return lockPath_;
}

bool Process::PrevInstance() {
  if (lockChecked_) return lockHeldElsewhere_;
  lockChecked_ = true;
  if (InstanceLockPath().empty()) return lockHeldElsewhere_ = false;
  // A link in its place is not followed; nor does a FIFO hold the start.
  lockFd_ = ::open(InstanceLockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return lockHeldElsewhere_ = false;  // no lock to be had: do not refuse the start
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    lockHeldElsewhere_ = (errno == EWOULDBLOCK);
    ::close(lockFd_);
    lockFd_ = -1;
  }
  return lockHeldElsewhere_;
}

Process::~Process() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

float Process::Rnd() {
  if (rndSource_) return rndSource_();
  rndState_ = (rndState_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<float>(rndState_) / 16777216.0f;
}

void Process::Randomize(double seed) {
  // Mixes the seed's bits into the middle of the generator's state, keeping
  // the low byte, as the design language's Randomize does.
  uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  uint32_t hi = static_cast<uint32_t>(bits >> 32);
  uint32_t mixed = (hi ^ (hi >> 16)) & 0xFFFF;
  rndState_ = (rndState_ & 0xFF0000FFu) | (mixed << 8);
  rndState_ &= 0xFFFFFFu;
}

void Process::End(int exitCode, std::string reason) {
  if (endMode_ == EndMode::Throw) throw ProcessEnded{exitCode, std::move(reason)};
  if (onEnd) onEnd(exitCode, reason);
  std::fflush(nullptr);
  ::_exit(exitCode);
}

}  // namespace qv
