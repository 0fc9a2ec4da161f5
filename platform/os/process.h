// Services of the process: the command line, the program's folder, the
// previous-instance test, random numbers and the one way to end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/loop/errors.h"

namespace qv {

class Process {
 public:
  enum class EndMode {
    Exit,   // production: leave at once, as the design's End (no unload steps)
    Throw,  // tests: throw ProcessEnded, which unwinds to the test
  };

  explicit Process(EndMode mode = EndMode::Throw) : endMode_(mode) {}

  // The command line after the program name, arguments joined by blanks
  // (UTF-8, as the Linux edge gives it).
  const std::string& CommandLine() const { return commandLine_; }
  void SetCommandLine(std::string line) { commandLine_ = std::move(line); }
  void SetCommandLine(int argc, char** argv);

  // The program's folder (UTF-8, no trailing separator): the executable's
  // folder unless set.
  const std::string& AppPath() const;
  void SetAppPath(std::string path) { appPath_ = std::move(path); }

  // True when another running instance holds the instance lock. The first
  // call takes the lock for this process and keeps it for its life.
  bool PrevInstance();
  void SetInstanceLockPath(std::string path) { lockPath_ = std::move(path); }
  const std::string& InstanceLockPath() const;
  ~Process();

  // Random numbers: Rnd in [0, 1). The sequence is the design language's
  // own generator unless a source is injected.
  float Rnd();
  void Randomize(double seed);
  void SetRandomSource(std::function<float()> source) { rndSource_ = std::move(source); }

  // Ends the process. In production nothing after this runs; in tests
  // ProcessEnded unwinds to the test.
  [[noreturn]] void End(int exitCode = 0, std::string reason = {});
  EndMode Mode() const { return endMode_; }
  // Called just before the process leaves (production), e.g. to print a line.
  std::function<void(int, const std::string&)> onEnd;

 private:
  EndMode endMode_;
  std::string commandLine_;
  mutable std::string appPath_;
  mutable std::string lockPath_;
  int lockFd_ = -1;
  bool lockChecked_ = false;
  bool lockHeldElsewhere_ = false;
  uint32_t rndState_ = 0x50000;
  std::function<float()> rndSource_;
};

}  // namespace qv
